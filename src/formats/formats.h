// The formats of this folder, for the table in library/formats.cpp. Each is defined at the end of its own file.
#pragma once

#include "fileio/format.h"

namespace mivo {

extern const Format kBmp;
extern const Format kCals, kIoca, kRawFax, kWfx;
extern const Format kEps;
extern const Format kGem;
extern const Format kGif;
extern const Format kMacPaint;
extern const Format kMsp;
extern const Format kPcx;
extern const Format kPhotoCd;
extern const Format kPict;
extern const Format kPng;
extern const Format kPsd;
extern const Format kSunRaster;
extern const Format kTga;
extern const Format kTiff;
extern const Format kWmf;
extern const Format kWpg;

}  // namespace mivo
