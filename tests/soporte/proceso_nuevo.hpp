// For tests of what holds before a process-wide cell (the app, the web base) is set:
// the body runs in a fresh start of this test program, so earlier tests cannot have
// set it. The test fails when any expectation in the body fails there.
//
//   TEST(Celdas, AntesDeFijar) { EN_PROCESO_NUEVO({ EXPECT_EQ(base_api(), ""); }); }
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#define EN_PROCESO_NUEVO(...)                                                                      \
    do {                                                                                          \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                           \
        EXPECT_EXIT(                                                                              \
            {                                                                                     \
                __VA_ARGS__;                                                                      \
                std::fflush(nullptr);                                                             \
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                                \
            },                                                                                    \
            ::testing::ExitedWithCode(0), "");                                                    \
    } while (false)
