#pragma once

// libviewkit is built with hidden visibility; only what carries this mark is
// reachable from ParlonApp.
#define VIEWKIT_API __attribute__((visibility("default")))
