#include <gtest/gtest.h>

#include "nombres.h"

TEST(Nombres, Arrondi) { EXPECT_EQ(sorvane::arrondir(2.5, 0), 2.0); }
