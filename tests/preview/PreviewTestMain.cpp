// The preview hands pictures over as queued signals and makes QImages: its
// tests need one QGuiApplication for the whole program.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
