#include "pointerset.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace {

// Against the standard set, through inserts, erases and searches of addresses held, erased and
// never held, with the table rebuilt under them many times and erased slots piling up between.
TEST(PointerSet, AnswersAsTheStandardSetThroughEveryMix) {
    std::vector<long> blocks(4000);
    std::vector<const void*> addresses;
    for (const long& block : blocks)
        addresses.push_back(&block);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, addresses.size() - 1);
    tavro::TPointerSet set;
    std::unordered_set<const void*> expected;
    for (int round = 0; round < 60000; ++round) {
        const void* address = addresses[pick(random)];
        switch (random() % 3) {
        case 0:
            ASSERT_EQ(set.Insert(address), expected.insert(address).second) << round;
            break;
        case 1:
            ASSERT_EQ(set.Erase(address), expected.erase(address) == 1) << round;
            break;
        default:
            if (round % 5000 == 0) set.Reserve(set.Size() + 3000);
        }
        ASSERT_EQ(set.Size(), expected.size()) << round;
    }
    for (const void* address : addresses)
        EXPECT_EQ(set.Contains(address), expected.count(address) == 1);
    EXPECT_FALSE(set.Insert(nullptr));
    EXPECT_FALSE(set.Contains(nullptr));
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(addresses[0]));
    EXPECT_TRUE(set.Insert(addresses[0]));
}

} // namespace
