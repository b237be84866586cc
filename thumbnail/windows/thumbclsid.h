#pragma once

#include <guiddef.h>

// The provider's class; the installer registers the same value.
// {6B1E4C2A-7F3D-4E58-9A41-0C2D8B57E3A1}
inline constexpr GUID kThumbProviderClsid = {
    0x6b1e4c2a, 0x7f3d, 0x4e58, {0x9a, 0x41, 0x0c, 0x2d, 0x8b, 0x57, 0xe3, 0xa1}};
inline constexpr wchar_t kThumbProviderClsidText[] = L"{6B1E4C2A-7F3D-4E58-9A41-0C2D8B57E3A1}";

// MinGW-w64's uuid library lacks this interface's id.
// {E357FCCD-A995-4576-B01F-234630154E96}
inline constexpr IID kIidThumbnailProvider = {
    0xe357fccd, 0xa995, 0x4576, {0xb0, 0x1f, 0x23, 0x46, 0x30, 0x15, 0x4e, 0x96}};
