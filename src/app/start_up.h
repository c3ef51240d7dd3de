#pragma once

class App;
class QApplication;

// The program's start, shared by main and the start-up benchmark: the application object set up as
// the program runs it, every screen registered, and the start-up screen opened, which opens the
// terms screen. Qt's own Japanese texts are loaded before the first window is made. False when the
// start-up screen could not be opened.
bool startProgram(QApplication& application, App& app);
