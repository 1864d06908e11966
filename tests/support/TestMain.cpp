#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetUpTestHome();
    int result = RUN_ALL_TESTS();
    TearDownTestHome();
    return result;
}
