/*
 * Gives tests a folder tree to work in and hosts that answer questions from a prepared queue.
 * TempTree keeps its tree in a fresh folder on disk and deletes it on destruction, while
 * MemoryTree offers similar calls on a memory file system supplied by the caller. The hosts take
 * answers in order and record what was asked; a question with no answer left fails the test and
 * gets the declining reply.
 */
#include "tests/test_support.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile  // the file layer's own ReplaceFile, not the Win32 macro
#else
#include <unistd.h>
#endif

namespace qs::testing {

namespace {

// Together with the process id this keeps folders apart: with tag "a" in process 42, the first two
// are qs-a-42-0 and qs-a-42-1.
std::atomic<int> g_counter{0};

// Outside Windows a backslash is an ordinary character in a file name, so "intl\x.dll" would
// otherwise name one file instead of a file in a folder.
stdfs::path Relative(const std::string& rel) {
  std::string r = rel;
  std::replace(r.begin(), r.end(), '\\', '/');
  return stdfs::path(r);
}

stdfs::path FreshFolder(const std::string& tag) {
#ifdef _WIN32
  const auto pid = static_cast<unsigned long>(GetCurrentProcessId());
#else
  const auto pid = static_cast<unsigned long>(getpid());
#endif
  stdfs::path root = stdfs::temp_directory_path() /
                     ("qs-" + tag + "-" + std::to_string(pid) + "-" + std::to_string(g_counter++));
  // Process ids are reused, so a folder of this name may remain from an earlier process.
  stdfs::remove_all(root);
  stdfs::create_directories(root);
  return root;
}

}  // namespace

// The size check comes first because the unsigned subtraction would wrap for a tail longer than
// the text. An empty tail matches any text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TempTree::TempTree(const std::string& tag) : root_(FreshFolder(tag)) {}

TempTree::~TempTree() {
  // File system errors go into ec, so a failed cleanup does not throw out of the destructor.
  std::error_code ec;
  // Read-only files and folders that a test made are opened up before removal.
  for (auto it = stdfs::recursive_directory_iterator(root_, ec); it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    // The entry is opened up before the loop advances, because advancing is what descends into a
    // folder.
    stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  }
  // The iterator visits what is inside root_, not root_ itself.
  stdfs::permissions(root_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  stdfs::remove_all(root_, ec);
}

stdfs::path TempTree::Native(const std::string& rel) const { return rel.empty() ? root_ : root_ / Relative(rel); }

// The path as text for the code under test, with a single kind of separator: backslashes on
// Windows, slashes elsewhere.
Text TempTree::Path(const std::string& rel) const {
  std::string p = root_.string();
  if (!rel.empty()) p += "\\" + rel;
  std::replace(p.begin(), p.end(), '/', '\\');
#ifndef _WIN32
  // The posix layer takes POSIX paths as they stand, "\" read as "/".
  std::replace(p.begin(), p.end(), '\\', '/');
#endif
  return p;
}

// Missing parent folders are made first, and binary mode keeps CR and LF bytes as given.
void TempTree::Write(const std::string& rel, const std::string& bytes) const {
  stdfs::create_directories(Native(rel).parent_path());
  std::ofstream(Native(rel), std::ios::binary) << bytes;
}

// A missing file reads as an empty string; Exists tells the two apart.
std::string TempTree::Read(const std::string& rel) const {
  std::ifstream in(Native(rel), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempTree::Exists(const std::string& rel) const { return stdfs::is_regular_file(Native(rel)); }
bool TempTree::IsDir(const std::string& rel) const { return stdfs::is_directory(Native(rel)); }
void TempTree::MakeDir(const std::string& rel) const { stdfs::create_directories(Native(rel)); }

// Lists file names directly in the folder, without subfolders. They are sorted because directory
// order is unspecified, and a folder that cannot be opened gives an empty list.
std::vector<std::string> TempTree::Files(const std::string& rel) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : stdfs::directory_iterator(Native(rel), ec)) {
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

MemoryTree::MemoryTree(MemoryFileSystem& fs, const Text& root) : fs_(fs), root_(root) {
  EXPECT_TRUE(ForceDirectories(fs_, root_)) << root_;
}

Text MemoryTree::Path(const std::string& rel) const {
  std::string r = rel;
  std::replace(r.begin(), r.end(), '/', '\\');
  return r.empty() ? root_ : JoinPath(root_, r);
}

void MemoryTree::Write(const std::string& rel, const std::string& bytes, DosTime time) const {
  EXPECT_TRUE(fs_.AddFile(Path(rel), bytes, time)) << Path(rel);
}

// Like TempTree::Read, this gives an empty string when there are no contents to return.
std::string MemoryTree::Read(const std::string& rel) const { return fs_.Contents(Path(rel)).value_or(""); }
DosTime MemoryTree::Date(const std::string& rel) const { return fs_.FileAge(Path(rel)); }
bool MemoryTree::Exists(const std::string& rel) const { return fs_.FileExists(Path(rel)); }
bool MemoryTree::IsDir(const std::string& rel) const { return fs_.DirExists(Path(rel)); }
void MemoryTree::MakeDir(const std::string& rel) const { EXPECT_TRUE(ForceDirectories(fs_, Path(rel))) << rel; }

std::vector<std::string> MemoryTree::Files(const std::string& rel) const {
  std::vector<std::string> out;
  for (const auto& e : fs_.List(Path(rel))) {
    if (!e.is_dir) out.push_back(e.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void MemoryTree::Remove(const std::string& rel) const { fs_.RemoveTree(Path(rel)); }

// Only the source is relative to the root; the destination is used as a complete path.
void MemoryTree::MoveTo(const std::string& rel, const Text& to) const {
  EXPECT_TRUE(fs_.ReplaceFile(Path(rel), to)) << rel << " -> " << to;
}

bool RecordingHost::AskConfirmation(const Text& text, const Text& caption) {
  // The hook runs before the queue is checked, so it can still add the answer to this very
  // question.
  if (on_question) on_question(text);
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    log.push_back("ask: " + caption + " | " + text + " -> (none)");
    return false;
  }
  bool answer = answers.front();
  answers.pop_front();
  log.push_back("ask: " + caption + " | " + text + (answer ? " -> yes" : " -> no"));
  return answer;
}

// Returns matching log entries in order with the prefix cut off: "ask: " turns "ask: A | B -> yes"
// into "A | B -> yes".
std::vector<std::string> RecordingHost::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& l : log) {
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
  }
  return out;
}

// Works like AskConfirmation, with its own queue of choices; when that is empty the test fails and
// the reply is kCancel.
OpenProgramsChoice ProgramsHost::AskOpenPrograms(const Text& text) {
  program_questions.push_back(text);
  if (on_programs_question) on_programs_question(text);
  if (choices.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return OpenProgramsChoice::kCancel;
  }
  const OpenProgramsChoice choice = choices.front();
  choices.pop_front();
  return choice;
}

}  // namespace qs::testing
