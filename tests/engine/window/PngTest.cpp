/*
 * Checks the PNG encoder and decoder against each other, then feeds the decoder broken input.
 * Decoding reports bad data with std::runtime_error, encoding reports an inconsistent image with
 * std::invalid_argument, and Write returns false and fills in a message.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "engine/window/Png.h"
#include "support/World.h"

using namespace engine;

TEST(Png, RoundTripsPicturesAndFlatAreas) {
  for (int channels : {3, 4}) {
    png::Image img;
    img.width = 97;
    img.height = 61;
    img.channels = channels;
    img.pixels.resize(97 * 61 * channels);
    std::mt19937 rng(7);
    // i / channels is the pixel number and % 97 its column, so columns 0 to 39 of a row are flat
    // and the other 57 hold noise.
    for (size_t i = 0; i < img.pixels.size(); ++i)
      img.pixels[i] =
          (i / channels) % 97 < 40 ? 200 : static_cast<uint8_t>(rng());  // flat part + noise
    auto bytes = png::Encode(img);
    png::Image back = png::Decode(bytes);
    EXPECT_EQ(back.width, 97);
    EXPECT_EQ(back.height, 61);
    EXPECT_EQ(back.channels, channels);
    EXPECT_EQ(back.pixels, img.pixels);
  }
}

TEST(Png, DamagedFilesAreRejectedWithAReason) {
  png::Image img;
  img.width = img.height = 8;
  img.channels = 3;
  img.pixels.assign(8 * 8 * 3, 10);
  auto good = png::Encode(img);
  auto flipped = good;
  flipped[40] ^= 0x55;  // inside the image data: its checksum no longer matches
  auto cut = std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2);
  auto notPng = std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  for (auto* bad : {&flipped, &cut, &notPng}) EXPECT_THROW(png::Decode(*bad), std::runtime_error);
  // An 8 by 8 picture with 3 channels needs 192 bytes; with 191 the size no longer matches the
  // header fields.
  png::Image wrong = img;
  wrong.pixels.pop_back();
  EXPECT_THROW(png::Encode(wrong), std::invalid_argument);
  std::string error;
  EXPECT_FALSE(png::Write("/nonexistent-dir/x.png", img, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}
