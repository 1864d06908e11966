#pragma once

// The look of the whole interface, applied once every window and page
// exists: the default font, the skin's accent colour and the saved language.
// Their change signals give the widgets already built their colours and texts.
namespace UI {

void Init();

} // namespace UI
