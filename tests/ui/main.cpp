#include "ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Listing the tests happens outside ctest's environment as well: never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    rotaplan::ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
