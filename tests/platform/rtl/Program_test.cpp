#include "platform/rtl/Program.h"

#include <filesystem>

#include "platform/rtl/Files.h"
#include "tests/support/TestSupport.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { rtl::ClearProgramOverrides(); }
};

TEST_F(ProgramTest, ArgumentsComeFromMainUnlessOverridden) {
  const char* argv[] = {"prog", "-LRDEBUG", "second"};
  rtl::SetProgramArguments(3, argv);
  EXPECT_EQ(rtl::ParamCount(), 2);
  EXPECT_EQ(rtl::ParamStr(1), "-LRDEBUG");
  EXPECT_EQ(rtl::ParamStr(2), "second");
  EXPECT_EQ(rtl::ParamStr(3), "");
  EXPECT_EQ(rtl::ParamStr(-1), "");
  rtl::OverrideProgramArguments({"-lrdebugdlg"});
  EXPECT_EQ(rtl::ParamCount(), 1);
  EXPECT_EQ(rtl::ParamStr(1), "-lrdebugdlg");
  rtl::ClearProgramOverrides();
  EXPECT_EQ(rtl::ParamStr(1), "-LRDEBUG");
}

TEST_F(ProgramTest, ExecutableFolderIsTheRealOneUnlessOverridden) {
  const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(rtl::ParamStr(0), exe);
  EXPECT_EQ(rtl::ExecutableFolder(), std::filesystem::path(exe).parent_path().string() + "/");
  fwtest::TempDir dir;
  rtl::OverrideExecutableFolder(dir.path().string());
  EXPECT_EQ(rtl::ExecutableFolder(), dir.path().string() + "/");
  EXPECT_EQ(rtl::ParamStr(0), dir.path().string() + "/" + rtl::ExtractFileName(exe));
}

TEST_F(ProgramTest, UserFolderFollowsXdgConfigHome) {
  fwtest::TempDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(rtl::UserConfigFolder(), dir.path().string() + "/formwright/");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(rtl::UserConfigFolder(), std::string(std::getenv("HOME")) + "/.config/formwright/");
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(ProgramTest, FilesBesideTheExecutableAreReadPerUserFirstAndWrittenBesideWhenWritable) {
  fwtest::TempDir dir;
  const std::string exeFolder = dir.file("bin") + "/";
  const std::string userFolder = dir.file("user/formwright") + "/";
  std::filesystem::create_directories(exeFolder);
  rtl::OverrideExecutableFolder(exeFolder);
  rtl::OverrideUserConfigFolder(userFolder);

  // Neither file there: both name the one beside the executable.
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), exeFolder + "Convert.cfg");
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), exeFolder + "Convert.cfg");
  // A per-user file is read first; writing still goes beside a writable executable.
  dir.write("bin/Convert.cfg", "[Options]\r\n");
  dir.write("user/formwright/Convert.cfg", "[Options]\r\n");
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), userFolder + "Convert.cfg");
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), exeFolder + "Convert.cfg");
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Other.cfg"), exeFolder + "Other.cfg");

  // An executable folder that cannot be written (here: one that is gone, which holds for
  // root as well) is still where a missing per-user file is read from, and sends writes
  // to the per-user folder, created on the way.
  rtl::OverrideExecutableFolder(dir.file("gone"));
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Other.cfg"), dir.file("gone") + "/Other.cfg");
  std::filesystem::remove_all(dir.file("user"));
  EXPECT_EQ(rtl::WritePathBesideExecutable("Other.cfg"), userFolder + "Other.cfg");
  EXPECT_TRUE(rtl::DirectoryExists(userFolder));
}

}  // namespace
