#include "instancelock.h"

#include <gtest/gtest.h>
