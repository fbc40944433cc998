// The vendor's signature over an installation set: what a signed setup.exe
// requires of the set's checksum lists and their signatures, what an
// unsigned one logs, and how a program tells that it carries a signature.
// The platform's cryptography is a fake (tests/fake_signatures.h); the Wine
// scenarios install_signed* and silent_signed_refused run crypt32's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assist/set_check.h"
#include "assist/texts.h"
#include "backup/checksum_list.h"
#include "backup/volume_name.h"
#include "common/memory_fs.h"
#include "tests/fake_signatures.h"
#include "tests/test_support.h"
#include "tools/bck/archive_writer.h"

namespace qs {
namespace {

using namespace texts;
using testing::FakeSignatures;
using testing::ProgramImage;
using testing::MemoryTree;

TEST(ProgramSignature, TheCertificateTableTellsWhetherAProgramIsSigned) {
  struct Case {
    const char* name;
    std::string bytes;
    ProgramSignature expected;
  };
  std::string moved = ProgramImage(0x10B, 16, 0x180, 0x40);
  moved[0x3C] = static_cast<char>(0xF0);
  moved[0x3D] = 0x01;  // the PE header would run past the end
  const Case cases[] = {
      {"PE32 with a certificate table", ProgramImage(0x10B, 16, 0x180, 0x40), ProgramSignature::kCarried},
      {"PE32+ with a certificate table", ProgramImage(0x20B, 16, 0x180, 0x40), ProgramSignature::kCarried},
      {"PE32 without one", ProgramImage(0x10B, 16, 0, 0), ProgramSignature::kNone},
      {"PE32+ whose table has no size", ProgramImage(0x20B, 16, 0x180, 0), ProgramSignature::kNone},
      {"too few data directories to hold it", ProgramImage(0x10B, 4, 0x180, 0x40), ProgramSignature::kNone},
      {"an unknown optional header", ProgramImage(0x107, 16, 0x180, 0x40), ProgramSignature::kNone},
      {"not a program", std::string(0x200, 'x'), ProgramSignature::kNone},
      {"cut short", ProgramImage(0x20B, 16, 0x180, 0x40).substr(0, 0x110), ProgramSignature::kNone},
      {"a PE header past the end", moved, ProgramSignature::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs("D");
    ASSERT_TRUE(fs.AddFile("D:\\setup.exe", c.bytes));
    EXPECT_EQ(CarriesProgramSignature(fs, "D:\\setup.exe"), c.expected);
  }
  // A program that cannot be opened is not taken for an unsigned one.
  MemoryFileSystem fs("D");
  EXPECT_EQ(CarriesProgramSignature(fs, "D:\\missing.exe"), ProgramSignature::kUnreadable);
  EXPECT_EQ(CarriesProgramSignature(fs, ""), ProgramSignature::kUnreadable);
}

const Certificate kVendor{"vendor certificate bytes", "CN=Quentaro Setup"};
const Certificate kOther{"another certificate", "CN=Someone Else"};
// Another certificate that gives itself the vendor's name.
const Certificate kSameName{"forged certificate bytes", "CN=Quentaro Setup"};

class SetSignatureTest : public ::testing::Test {
 public:
  SetSignatureTest() : src_(fs_, "D:\\set") {
    values_.source_folder = "D:\\set";
    values_.system_name = "SIS";
    values_.target_folder = "C:\\Quentaro\\SIS";
    WriteArchive("SIS", {{"SIS.exe", "the system's program"}, {"Ordem.exe", "the ordering tool"}});
    WriteArchive("fire2", {{"fbclient.dll", "the engine"}});
    signing_.verifier = &platform_;
    signing_.program = src_.Path("setup.exe");
    SignSetup(kVendor);
    SignList("SIS", kVendor);
    SignList("fire2", kVendor);
  }

  // <stem>.BCK holding `files`, stored, and its checksum list <stem>.SUM.
  void WriteArchive(const std::string& stem, const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<bck::Input> inputs;
    bck::ChecksumList list;
    for (const auto& [name, bytes] : files) {
      bck::Input in;
      in.contents = bytes;
      in.stored_name = "C:\\build\\" + name;
      inputs.push_back(in);
      list.entries.push_back({in.stored_name, {static_cast<int64_t>(bytes.size()), bck::Sha256Of(bytes)}});
    }
    bck::WriterOptions options;
    options.coding = bck::Coding::kEc2Stored;
    const std::string archive = bck::WriteArchiveToMemory(inputs, options).at(0);
    src_.Write(stem + ".BCK", archive);
    list.volumes.push_back({stem + ".BCK", {static_cast<int64_t>(archive.size()), bck::Sha256Of(archive)}});
    src_.Write(stem + ".SUM", bck::FormatChecksumList(list));
  }
  void SignSetup(const Certificate& signer) {
    src_.Write("setup.exe", ProgramImage(0x20B, 16, 0x180, 0x40));
    platform_.programs[src_.Path("setup.exe")] = signer;
  }
  void UnsignSetup() {
    src_.Write("setup.exe", ProgramImage(0x20B, 16, 0, 0));
    platform_.programs.clear();
  }
  void SignList(const std::string& stem, const Certificate& signer) {
    src_.Write(stem + ".SUM.p7s", FakeSignatures::Sign(signer, src_.Read(stem + ".SUM")));
  }

  SetCheck Check() {
    return CheckInstallationSet(fs_, values_, ReadProgramSigning(fs_, signing_.verifier, signing_.program));
  }

  MemoryFileSystem fs_{"CD"};
  MemoryTree src_;
  InstallValues values_;
  FakeSignatures platform_;
  SetSigning signing_;
};

// A signed setup.exe: each way a set can fail its signature ends the check
// with a failure naming the file and why; the set as signed passes, and the
// log's line names the signer.
TEST_F(SetSignatureTest, ASignedSetupInstallsOnlyWhatItsVendorSigned) {
  struct Case {
    const char* name;
    std::function<void(SetSignatureTest&)> change;
    Text subject;  // empty: the set passes
    const char* why = nullptr;
  };
  const Case cases[] = {
      {"the set as its vendor signed it", [](SetSignatureTest&) {}, ""},
      {"signed over attributes that hold the list's digest",
       [](SetSignatureTest& t) {
         t.src_.Write("SIS.SUM.p7s", FakeSignatures::SignAttributes(kVendor, t.src_.Read("SIS.SUM")));
       },
       ""},
      {"no engine archive, and nothing says the set had one",
       [](SetSignatureTest& t) {
         for (const char* f : {"fire2.BCK", "fire2.SUM", "fire2.SUM.p7s"}) t.src_.Remove(f);
       },
       ""},
      {"a list without its signature", [](SetSignatureTest& t) { t.src_.Remove("SIS.SUM.p7s"); }, "D:\\set\\SIS.SUM",
       kListNotSigned},
      {"an archive without its list",
       [](SetSignatureTest& t) {
         t.src_.Remove("fire2.SUM");
         t.src_.Remove("fire2.SUM.p7s");
       },
       "D:\\set\\fire2.SUM", kListMissing},
      {"a list rewritten after signing (an archive rebuilt with bck create)",
       [](SetSignatureTest& t) { t.WriteArchive("SIS", {{"SIS.exe", "the system's program"}, {"Ordem.exe", "evil"}}); },
       "D:\\set\\SIS.SUM", kListSignatureBroken},
      {"signed over attributes that hold another list's digest (what Wine does not check)",
       [](SetSignatureTest& t) {
         const std::string signed_list = t.src_.Read("SIS.SUM");
         t.WriteArchive("SIS", {{"SIS.exe", "the system's program"}, {"Ordem.exe", "evil"}});
         t.src_.Write("SIS.SUM.p7s", FakeSignatures::SignAttributes(kVendor, signed_list));
       },
       "D:\\set\\SIS.SUM", kListSignatureBroken},
      {"a damaged signature", [](SetSignatureTest& t) { t.src_.Write("fire2.SUM.p7s", "SIG\nvendor"); },
       "D:\\set\\fire2.SUM", kListSignatureBroken},
      {"a list signed with another certificate", [](SetSignatureTest& t) { t.SignList("SIS", kOther); },
       "D:\\set\\SIS.SUM", kListSignedByOther},
      {"a list signed with a certificate of the vendor's name",
       [](SetSignatureTest& t) { t.SignList("fire2", kSameName); }, "D:\\set\\fire2.SUM", kListSignedByOther},
      {"setup.exe signed by another than the set",
       [](SetSignatureTest& t) { t.SignSetup(kOther); }, "D:\\set\\SIS.SUM", kListSignedByOther},
      {"the platform cannot check signatures", [](SetSignatureTest& t) { t.platform_.available = false; },
       "D:\\set\\setup.exe", kProgramSignatureUnread},
      {"setup.exe's signature cannot be read", [](SetSignatureTest& t) { t.platform_.programs.clear(); },
       "D:\\set\\setup.exe", kProgramSignatureUnread},
      {"setup.exe cannot be opened (locked, gone)", [](SetSignatureTest& t) { t.src_.Remove("setup.exe"); },
       "D:\\set\\setup.exe", kProgramSignatureUnread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSignatureTest& t = *this;
    t.WriteArchive("SIS", {{"SIS.exe", "the system's program"}, {"Ordem.exe", "the ordering tool"}});
    t.WriteArchive("fire2", {{"fbclient.dll", "the engine"}});
    t.platform_.available = true;
    t.SignSetup(kVendor);
    t.SignList("SIS", kVendor);
    t.SignList("fire2", kVendor);
    c.change(t);
    const SetCheck set = Check();
    if (c.subject.empty()) {
      EXPECT_TRUE(set.failures.empty()) << set.failures[0].subject << ": " << set.failures[0].error;
      EXPECT_EQ(set.signature_note, Text("Assinatura: o setup.exe e o conjunto de instala\xE7\xE3o est\xE3o "
                                         "assinados por CN=Quentaro Setup"));
      continue;
    }
    // Only the lists the change touched (both, for another setup.exe).
    ASSERT_EQ(set.failures.size(), std::string(c.name).starts_with("setup.exe signed") ? 2u : 1u);
    EXPECT_EQ(set.failures[0].step, InstallStep::kCheckSet);
    EXPECT_EQ(set.failures[0].subject, c.subject);
    EXPECT_EQ(set.failures[0].error, Text(kSetSignatureFails) + c.why);
    EXPECT_NE(set.failures[0].error.find("assinatura"), Text::npos);
    EXPECT_TRUE(set.signature_note.empty()) << set.signature_note;
  }
}

// An unsigned setup.exe installs the set as it finds it, and says in one
// line that nothing was checked.
// setup.exe's signature is read as the program starts: a setup.exe that has
// left the drive since (a floppy swapped, a share gone) still checks the set
// against its own certificate.
TEST_F(SetSignatureTest, TheProgramsSignatureIsReadAsItStarts) {
  const SetSigning at_start = ReadProgramSigning(fs_, &platform_, signing_.program);
  src_.Remove("setup.exe");
  const SetCheck set = CheckInstallationSet(fs_, values_, at_start);
  EXPECT_TRUE(set.failures.empty()) << set.failures[0].error;
  SignList("SIS", kOther);
  EXPECT_EQ(CheckInstallationSet(fs_, values_, at_start).failures.at(0).error,
            Text(kSetSignatureFails) + kListSignedByOther);
}

TEST_F(SetSignatureTest, AnUnsignedSetupSaysThatNothingWasChecked) {
  UnsignSetup();
  EXPECT_TRUE(Check().failures.empty());
  EXPECT_EQ(Check().signature_note, kLogSetSignatureNotChecked);
  // Even a signature that does not hold: nothing judges it.
  src_.Write("SIS.SUM.p7s", "damaged");
  EXPECT_TRUE(Check().failures.empty());
  EXPECT_EQ(Check().signature_note, kLogSetSignatureNotChecked);
  for (const char* f : {"SIS.SUM.p7s", "fire2.SUM.p7s"}) src_.Remove(f);
  EXPECT_TRUE(Check().failures.empty());
  EXPECT_EQ(Check().signature_note, kLogNothingSigned);
  // Without a platform to ask (the tests of the installation) nothing is said.
  signing_.verifier = nullptr;
  SignSetup(kVendor);
  EXPECT_TRUE(Check().failures.empty());
  EXPECT_TRUE(Check().signature_note.empty());
}

// The lists' signatures as bck and the set check read them.
TEST_F(SetSignatureTest, AListsSignatureHoldsForTheListItWasMadeFor) {
  using State = bck::ListSignature::State;
  const std::string list = src_.Read("SIS.SUM");
  const Text signature = src_.Path("SIS.SUM.p7s");
  auto check = [&](const std::string& content) {
    return bck::CheckListSignature(fs_, platform_, signature, content).state;
  };
  EXPECT_EQ(check(list), State::kHolds);
  EXPECT_EQ(bck::CheckListSignature(fs_, platform_, signature, list).signer.subject, "CN=Quentaro Setup");
  EXPECT_EQ(check(list + " "), State::kBroken);
  src_.Write("SIS.SUM.p7s", FakeSignatures::SignAttributes(kVendor, list));
  EXPECT_EQ(check(list), State::kHolds);
  EXPECT_EQ(check(list + " "), State::kBroken);
  src_.Write("SIS.SUM.p7s", std::string(2 << 20, 'x'));  // larger than any signature
  EXPECT_EQ(check(list), State::kBroken);
  platform_.available = false;
  src_.Write("SIS.SUM.p7s", FakeSignatures::Sign(kVendor, list));
  EXPECT_EQ(check(list), State::kNotChecked);
  src_.Remove("SIS.SUM.p7s");
  EXPECT_EQ(check(list), State::kUnsigned);
}

}  // namespace
}  // namespace qs
