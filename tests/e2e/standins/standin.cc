// A stand-in for an installed program (<SystemName>.exe, config.exe): a
// Windows program that ends at once. Only its presence matters to the shell.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
