/*
 * Declares the embedded glyph images as pairs of a byte array and its length in bytes. Each pair
 * can be handed straight to a Load(data, size, out) call, since the arrays carry no size of their
 * own.
 */
#pragma once

#include <cstddef>

// The PNG files of viewkit/glyphs, compiled into the library (EmbedGlyphs.cmake).
namespace viewkit {

extern const unsigned char Image_CloseButton_Data[];
extern const size_t Image_CloseButton_Size;
extern const unsigned char Image_MaximizeButton_Data[];
extern const size_t Image_MaximizeButton_Size;
extern const unsigned char Image_MinimizeButton_Data[];
extern const size_t Image_MinimizeButton_Size;
extern const unsigned char Image_RestoreButton_Data[];
extern const size_t Image_RestoreButton_Size;
extern const unsigned char Image_DropDownIndicator_Data[];
extern const size_t Image_DropDownIndicator_Size;
extern const unsigned char Image_CheckIndicator_Data[];
extern const size_t Image_CheckIndicator_Size;
extern const unsigned char Image_UpButton_Data[];
extern const size_t Image_UpButton_Size;
extern const unsigned char Image_DownButton_Data[];
extern const size_t Image_DownButton_Size;

} // namespace viewkit
