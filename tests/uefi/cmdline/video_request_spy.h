// A double of the graphics request parser that records what it was given.
#pragma once

#include <string>
#include <vector>

#include "uefi/cmdline/video_request.h"

extern std::vector<std::string> video_request_texts;
