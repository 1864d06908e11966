#pragma once

#include <app/shell/MainWindowPages.h>

// The program's pages for its main window.
MainWindowPages PageTable();
