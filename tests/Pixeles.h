#pragma once

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace pixeles
{
    // The pixel at logical (x, y) of a picture drawn at twice its size.
    inline juce::Colour en (const juce::Image& img, int x, int y)
    {
        return img.getPixelAt (2 * x + 1, 2 * y + 1);
    }

    // Colours equal within a small per-channel tolerance (antialiasing, rounding).
    inline ::testing::AssertionResult parecido (juce::Colour real, juce::uint32 esperado, int tolerancia = 3)
    {
        const juce::Colour e (esperado);
        const auto d = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

        if (d (real.getRed(), e.getRed()) <= tolerancia && d (real.getGreen(), e.getGreen()) <= tolerancia
            && d (real.getBlue(), e.getBlue()) <= tolerancia && d (real.getAlpha(), e.getAlpha()) <= tolerancia)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "colour 0x" << real.toString() << " is not 0x" << e.toString();
    }
}

#define EXPECT_COLOR(real, esperado) EXPECT_TRUE (pixeles::parecido ((real), (esperado)))
