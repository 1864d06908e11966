#pragma once

class JWindow;

// The whole interface from the program's side: its look, applied once every
// window and page exists (the default font, the skin's accent colour and the
// saved language, whose change signals give the widgets already built their
// colours and texts), and the loop that runs it until the program ends.
namespace UI {

void Init();

// Runs the loop until the program ends. The operator's close deletes the
// main window through the toolkit; a quit from the system (a signal, the
// display gone) ends the loop with the window still there, and it is deleted
// here, so that its destructor stops the services either way.
void Run(JWindow* mainWindow);

} // namespace UI
