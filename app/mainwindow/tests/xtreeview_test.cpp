#include "xtreeview.h"

#include <gtest/gtest.h>
