#pragma once

// libcorekit is built with hidden visibility; only what carries this mark is
// reachable from libviewkit and ParlonApp.
#define COREKIT_API __attribute__((visibility("default")))
