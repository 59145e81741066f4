// Records the texts handed to parse_video_request.
#include "tests/uefi/cmdline/video_request_spy.h"

std::vector<std::string> video_request_texts;

void parse_video_request(const char *text) { video_request_texts.push_back(text); }
