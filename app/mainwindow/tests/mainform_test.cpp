#include "mainform.h"

#include <gtest/gtest.h>

TEST(MainForm, Constructs) {
    TMainForm form;
    form.FormCreate();
    EXPECT_NE(form.imageRawImage, nullptr);
}
