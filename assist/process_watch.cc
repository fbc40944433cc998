/*
 * Counts running processes by executable name, comparing the part before the first dot in upper
 * case.
 */
#include "assist/process_watch.h"

namespace qs {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Text FileNameNoExt(const Text& path) {
  Text name = FileNamePart(path);
  // The first dot decides: "Ordem.old.exe" is cut to "Ordem" and counts as well.
  size_t dot = name.find('.');
  return dot == Text::npos ? name : name.substr(0, dot);
}

int CountOrdemProcesses(ProcessList& processes) {
  int count = 0;
  for (const Text& exe : processes.ExecutableNames()) {
    Text stem = FileNameNoExt(exe);
    for (char& c : stem) c = AsciiUpper(c);
    if (stem == "ORDEM") ++count;
  }
  return count;
}

}  // namespace qs
