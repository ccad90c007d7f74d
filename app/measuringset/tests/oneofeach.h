#pragma once
// A part with one element of every type the project file holds, shared by the tests that must
// reach every kind.

#include "setbench.h"

#include "../testing/oneofeach.h"

#include <gtest/gtest.h>

inline void AddOneOfEach(TGeometricSet& target) {
    ASSERT_TRUE(AddOneOfEachKind(target));
}
