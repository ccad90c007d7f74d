/*
 * Pins how a message table behaves when its language changes. One table passes through codes 1, 0,
 * 3, 2 and 0, so texts left behind by an earlier set show up against a freshly built English
 * table. Separate tests cover out-of-range indices and the shared global table.
 */
#include "kdmessage.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageTable, LifeCycle) {
    TKdMessage table(1);
    EXPECT_EQ(table.Text(1000), "校正失敗!!");
    EXPECT_EQ(table.NumberFormat, "0.000");
    EXPECT_EQ(table.Caption, "TAVRO");
    EXPECT_TRUE(table.ManualVersion.empty());
    EXPECT_TRUE(table.MotorizedVersion.empty());
    EXPECT_EQ(table.Language, 1);

    table.SetLanguage(0);
    EXPECT_EQ(table.Text(1000), "Calibration Fail!!");
    EXPECT_EQ(table.Text(2067), "    DX "); // left by the Traditional set
    EXPECT_EQ(table.Language, 0);

    table.SetLanguage(3); // unknown: texts stay, the code is stored
    EXPECT_EQ(table.Text(1000), "Calibration Fail!!");
    EXPECT_EQ(table.Language, 3);

    table.SetLanguage(2);
    EXPECT_EQ(table.Text(1000), "校正失败!!");
    table.SetLanguage(0);
    TKdMessage english(0);
    // Compares only the indices English fills, because 2067 still holds the Traditional text in
    // the switched table but is empty in the fresh one.
    for (int i = 0; i < TKdMessage::TextCount; ++i)
        if (!english.Text(i).empty()) {
            EXPECT_EQ(table.Text(i), english.Text(i)) << i;
        }
    EXPECT_TRUE(english.Text(2067).empty()); // never built in Traditional Chinese
}

TEST(MessageTable, ReadsOutsideTheTableAreEmpty) {
    TKdMessage table(0);
    for (int index : {-1, 3500, 9700, 100000})
        EXPECT_EQ(table.Text(index), "") << index;
    table.SetText(9700, "x"); // ignored
    EXPECT_EQ(table.Text(9699), "");
}

TEST(MessageTable, GlobalIsBuiltInTraditionalChinese) {
    // Both calls must yield one object, or a NumberFormat set through one would be lost to the
    // next.
    EXPECT_EQ(&MessageTable(), &MessageTable());
    EXPECT_EQ(MessageTable().Language, 1);
    EXPECT_EQ(MessageTable().Text(2063), "    DX ");
}

} // namespace
