// Tests of the installed program and of the Debian package, on the real tools: cmake --install
// of this build into a temporary prefix (the layout, the installed runner started elsewhere
// and after the prefix moved, the desktop entry through desktop-file-validate, the manual pages
// and the README against each program's --help, the pages through groff, the runner's page's
// example played), and cpack -G DEB read back with dpkg-deb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "tests/testkit/files.h"
#include "tests/testkit/process.h"

namespace {

namespace fs = std::filesystem;

// What every install holds, relative to its prefix.
const std::set<std::string> kInstalled = {
    "bin/entrybox",
    "bin/entrybox-play",
    "share/applications/io.github.entrybox.entrybox.desktop",
    "share/doc/entrybox/LICENSE",
    "share/doc/entrybox/README.md",
    "share/doc/entrybox/demo/hello.gif",
    "share/doc/entrybox/hosts/web/screenshot.png",
    "share/entrybox/EGAVGA.BGI",
    "share/entrybox/LITT.CHR",
    "share/icons/hicolor/128x128/apps/entrybox.png",
    "share/icons/hicolor/256x256/apps/entrybox.png",
    "share/icons/hicolor/48x48/apps/entrybox.png",
    "share/icons/hicolor/64x64/apps/entrybox.png",
    "share/man/man6/entrybox-play.6",
    "share/man/man6/entrybox.6",
    "share/metainfo/io.github.entrybox.entrybox.metainfo.xml",
};

constexpr const char* kHello =
    "wait 0\ntype hello\nwait 1300\nkey Enter\nwait 500\nkey Esc\nwait 100\n";

// Every file under Root, relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The long options a program's --help lists.
std::vector<std::string> HelpOptions(const fs::path& program) {
  const Ran help = RunIn(program.parent_path(), program.string(), {"--help"});
  EXPECT_EQ(help.status, 0) << program;
  std::vector<std::string> options;
  const std::regex kOption("(^|\n)  (-h, )?(--[a-z-]+)");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), kOption);
       it != std::sregex_iterator(); ++it) {
    options.push_back((*it)[3]);
  }
  return options;
}

// Each test installs the build into a prefix of its own.
class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    const Ran install = Shell("'" CMAKE_COMMAND "' --install '" ENTRYBOX_BUILD_DIR "' --prefix " +
                              Quoted(prefix_) + " >/dev/null");
    ASSERT_EQ(install.status, 0);
  }

  // Runs the runner Program on kHello from an empty folder of its own: how it ended and what
  // it wrote, and the final screen in Final.
  Ran PlayFromElsewhere(const fs::path& program, std::optional<PalettePng>& final) {
    ScratchDir work("elsewhere");
    WriteText(work.Path() / "hello.play", kHello);
    const Ran ran = RunIn(work.Path(), program.string(), {"--final", "final.png", "hello.play"});
    final = ReadPalettePng((work.Path() / "final.png").string());
    return ran;
  }

  ScratchDir root_{"install"};
  fs::path prefix_ = root_.Path() / "prefix";
};

TEST_F(InstallTest, InstallsTheStandardLayout) {
  EXPECT_EQ(FilesUnder(prefix_), kInstalled);
  for (const char* program : {"bin/entrybox", "bin/entrybox-play"}) {
    const fs::perms perms = fs::status(prefix_ / program).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << program;
  }
  // Every picture the installed README shows is beside it where its link points.
  const fs::path doc = prefix_ / "share/doc/entrybox";
  const std::string readme = ReadText(doc / "README.md");
  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  int pictures = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), picture);
       it != std::sregex_iterator(); ++it, ++pictures) {
    EXPECT_TRUE(fs::is_regular_file(doc / (*it)[1].str())) << (*it)[1].str();
  }
  EXPECT_GE(pictures, 2);
}

// The installed runner finds its data beside its bin/ from any folder, also after the whole
// prefix moved, and draws what the build folder's runner draws.
TEST_F(InstallTest, InstalledRunnerFindsItsDataFromAnywhereAlsoMoved) {
  std::optional<PalettePng> built;
  const Ran fromBuild = PlayFromElsewhere(ENTRYBOX_BUILD_DIR "/entrybox-play", built);
  ASSERT_EQ(fromBuild.status, 0) << fromBuild.err;
  ASSERT_TRUE(built);

  const fs::path moved = root_.Path() / "moved" / "elsewhere";
  for (const fs::path& prefix : {prefix_, moved}) {
    if (prefix == moved) {
      fs::create_directories(moved.parent_path());
      fs::rename(prefix_, moved);
    }
    std::optional<PalettePng> final;
    const Ran ran = PlayFromElsewhere(prefix / "bin" / "entrybox-play", final);
    EXPECT_EQ(ran.status, 0) << prefix;
    EXPECT_EQ(ran.out, "") << prefix;
    EXPECT_EQ(ran.err, "") << prefix;
    ASSERT_TRUE(final) << prefix;
    EXPECT_EQ(final->pixels, built->pixels) << prefix;
  }
}

// The desktop entry passes desktop-file-validate and starts the installed program without a
// terminal, with the installed icon; the icons are squares of their folder's size.
TEST_F(InstallTest, DesktopEntryAndIcons) {
  const fs::path entry = prefix_ / "share/applications/io.github.entrybox.entrybox.desktop";
  const Ran validate = Shell("desktop-file-validate " + Quoted(entry) + " 2>&1");
  EXPECT_EQ(validate.status, 0) << "is desktop-file-utils installed?\n" << validate.out;
  EXPECT_EQ(validate.out, "");
  const std::string text = ReadText(entry);
  EXPECT_NE(text.find("\nExec=entrybox --no-terminal\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=entrybox\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos) << text;
  for (const int size : {48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const auto icon =
        ReadPalettePng((prefix_ / "share/icons/hicolor" / name / "apps/entrybox.png").string());
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(icon->width, size);
    EXPECT_EQ(icon->height, size);
  }
}

// The first match of Pattern's group 1 in Text; empty when there is none.
std::string Find(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

// The AppStream metadata passes appstreamcli, alone and with the desktop entry it names (whose
// file name is its id); its release is the project's version on dist/changelog's date, and its
// screenshot is a picture the README shows, published at the release's tag, of its real size.
TEST_F(InstallTest, AppStreamMetadataAgreesWithTheDesktopEntryAndTheRelease) {
  const fs::path metainfo = prefix_ / "share/metainfo/io.github.entrybox.entrybox.metainfo.xml";
  const Ran validate =
      Shell("appstreamcli validate --no-net --explain " + Quoted(metainfo) + " 2>&1");
  EXPECT_EQ(validate.status, 0) << "is appstream installed?\n" << validate.out;
  const Ran tree =
      Shell("appstreamcli validate-tree --no-net --explain " + Quoted(prefix_) + " 2>&1");
  EXPECT_EQ(tree.status, 0) << tree.out;

  const std::string xml = ReadText(metainfo);
  const std::string id = Find(xml, "<id>([^<]+)</id>");
  EXPECT_EQ(id, "io.github.entrybox.entrybox");
  EXPECT_EQ(Find(xml, "<launchable type=\"desktop-id\">([^<]+)</launchable>"), id + ".desktop");
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/applications" / (id + ".desktop")));
  EXPECT_EQ(Find(xml, "<metadata_license>([^<]+)<"), "MIT");
  EXPECT_EQ(Find(xml, "<project_license>([^<]+)<"), "MIT");

  EXPECT_EQ(Find(xml, "<release version=\"([^\"]+)\""), ENTRYBOX_PROJECT_VERSION);
  const std::string stamp =
      Find(ReadText(ENTRYBOX_SOURCE_DIR "/dist/changelog"), "\n -- [^\n]*>  ([^\n]+)");
  const Ran day = Shell("date -u -d '" + stamp + "' +%F");
  ASSERT_EQ(day.status, 0) << stamp;
  EXPECT_EQ(Find(xml, "<release [^>]*date=\"([^\"]+)\"") + "\n", day.out);

  // https://raw.githubusercontent.com/OWNER/REPO/vVERSION/PATH, PATH a picture of the README.
  std::smatch image;
  ASSERT_TRUE(std::regex_search(
      xml, image,
      std::regex("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">"
                 "https://raw\\.githubusercontent\\.com/[^/]+/[^/]+/v" ENTRYBOX_PROJECT_VERSION
                 "/([^<]+)</image>")))
      << xml;
  const std::string picture = image[3];
  EXPECT_NE(ReadText(ENTRYBOX_SOURCE_DIR "/README.md").find("](" + picture + ")"),
            std::string::npos)
      << picture;
  const std::vector<uint8_t> png = ReadBytes(fs::path(ENTRYBOX_SOURCE_DIR) / picture);
  ASSERT_GE(png.size(), 24u) << picture;
  const auto be32 = [&](size_t at) {
    return std::to_string(uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                          uint32_t{png[at + 2]} << 8 | png[at + 3]);
  };
  EXPECT_EQ(image[1].str(), be32(16));
  EXPECT_EQ(image[2].str(), be32(20));
}

// Every option of each program's --help is in its manual page and in the README, and the
// README names no option that neither program has (one renamed or dropped); the pages have
// their exit statuses and files, say that they are generated, and format without a warning, as
// man and lintian format them.
TEST_F(InstallTest, ManualPagesAndReadmeHaveEveryOption) {
  const std::string readme = ReadText(prefix_ / "share/doc/entrybox/README.md");
  std::set<std::string> known;
  for (const std::string program : {"entrybox", "entrybox-play"}) {
    const fs::path file = prefix_ / "share/man/man6" / (program + ".6");
    const std::string page = ReadText(file);
    for (const char* section : {".SH OPTIONS", ".SH EXIT STATUS", ".SH FILES"}) {
      EXPECT_NE(page.find(section), std::string::npos) << program << ": " << section;
    }
    EXPECT_NE(page.find("entrybox " ENTRYBOX_PROJECT_VERSION), std::string::npos) << program;
    EXPECT_EQ(page.rfind(".\\\" Generated by the build from dist/" + program + ".6.in", 0), 0u)
        << program;
    EXPECT_EQ(std::find_if(page.begin(), page.end(), [](char c) { return c & 0x80; }), page.end())
        << program << ".6 is not ASCII";
    const std::vector<std::string> options = HelpOptions(prefix_ / "bin" / program);
    EXPECT_GE(options.size(), 3u) << program;
    known.insert(options.begin(), options.end());
    for (const std::string& option : options) {
      const std::string escaped = std::regex_replace(option, std::regex("-"), "\\-");
      EXPECT_NE(page.find(escaped), std::string::npos) << program << ".6 lacks " << option;
      EXPECT_NE(readme.find("`" + option), std::string::npos) << "README lacks " << option;
    }
    const Ran groff =
        Shell("LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -rLL=80n -z " + Quoted(file) + " 2>&1");
    EXPECT_EQ(groff.status, 0) << program;
    EXPECT_EQ(groff.out, "") << program;
  }
  const std::regex kNamed("`(--[a-z-]+)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), kNamed);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(known.contains((*it)[1])) << "README names " << (*it)[1] << ", no option";
  }
}

// The manual page's example script is one the installed runner plays as the page says: to its
// end, after Escape, with the screenshot it takes.
TEST_F(InstallTest, TheRunnersManualPageExamplePlays) {
  const std::string page = ReadText(prefix_ / "share/man/man6/entrybox-play.6");
  const size_t example = page.find("\n.SH EXAMPLE\n");
  ASSERT_NE(example, std::string::npos);
  const size_t begin = page.find("\n.nf\n", example) + 5, end = page.find("\n.fi\n", begin);
  ASSERT_LT(begin, end);
  const std::string script =
      std::regex_replace(page.substr(begin, end - begin + 1), std::regex("\\\\-"), "-");
  EXPECT_NE(script.find("snap typed.png\n"), std::string::npos) << script;
  ScratchDir work("example");
  WriteText(work.Path() / "example.play", script);
  const Ran ran =
      RunIn(work.Path(), (prefix_ / "bin" / "entrybox-play").string(), {"example.play"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(ReadPalettePng((work.Path() / "typed.png").string()));
}

// What the Debian package holds under /usr: the install's files as Debian wants them, the
// manual pages gzipped and the licence as the copyright file, and the changelog.
std::set<std::string> DebianFiles() {
  std::set<std::string> files;
  for (std::string file : kInstalled) {
    if (file == "share/doc/entrybox/LICENSE") continue;
    if (file.rfind("share/man/", 0) == 0) file += ".gz";
    files.insert(file);
  }
  files.insert("share/doc/entrybox/changelog.gz");
  files.insert("share/doc/entrybox/copyright");
  return files;
}

// The text of the gzip file at Path (empty when it cannot be read), after checking that it
// keeps no name or time stamp, as Debian's gzip -9n makes it.
std::string Gunzipped(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_GE(bytes.size(), 10u) << path;
  if (bytes.size() < 10) return "";
  EXPECT_EQ(bytes[0], 0x1f) << path;
  EXPECT_EQ(bytes[1], 0x8b) << path;
  EXPECT_EQ(bytes[3] & 0x08, 0) << path << " keeps its file name";
  EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0) << path << " keeps a time stamp";
  const Ran unzipped = Shell("gzip -dc " + Quoted(path));
  EXPECT_EQ(unzipped.status, 0) << path;
  return unzipped.out;
}

// cpack makes a .deb of the install under /usr, as Debian wants it: the files above, the
// dependencies dpkg-shlibdeps finds, the maintainer from the packager's DEBEMAIL when cpack
// runs (the build names none), a description and section graphics, the licence in Debian's
// machine-readable copyright form, the changelog and the manual pages gzipped without stamps.
TEST(PackageTest, DebianPackageHoldsTheInstallAsDebianWantsIt) {
  ScratchDir out("deb");
  const Ran cpack =
      Shell("env -u DEBFULLNAME DEBEMAIL='Jane Packager <jane@example.org>' '" CPACK_COMMAND
            "' -G DEB -D CPACK_ENTRYBOX_MAINTAINER= -B " +
            Quoted(out.Path()) + " --config '" ENTRYBOX_BUILD_DIR "/CPackConfig.cmake' 2>&1");
  ASSERT_EQ(cpack.status, 0) << cpack.out;
  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(out.Path())) {
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  }
  ASSERT_EQ(debs.size(), 1u) << cpack.out;
  EXPECT_EQ(debs[0].filename().string().rfind("entrybox_" ENTRYBOX_PROJECT_VERSION "_", 0), 0u);

  std::set<std::string> files;
  const Ran contents = Shell("dpkg-deb --contents " + Quoted(debs[0]));
  ASSERT_EQ(contents.status, 0);
  // Lines like "-rw-r--r-- root/root 72 2026-12-22 07:02 ./usr/share/entrybox/EGAVGA.BGI"; the
  // folders (d...) are left out.
  const std::regex kFile(R"((^|\n)-\S+\s+\S+\s+\d+\s+\S+\s+\S+\s+\./usr/(\S+))");
  for (auto it = std::sregex_iterator(contents.out.begin(), contents.out.end(), kFile);
       it != std::sregex_iterator(); ++it) {
    files.insert((*it)[2]);
  }
  EXPECT_EQ(files, DebianFiles()) << contents.out;

  const auto field = [&](const std::string& name) {
    const Ran ran = Shell("dpkg-deb --field " + Quoted(debs[0]) + " " + name);
    EXPECT_EQ(ran.status, 0) << name;
    return ran.out;
  };
  EXPECT_EQ(field("Package"), "entrybox\n");
  EXPECT_EQ(field("Version"), ENTRYBOX_PROJECT_VERSION "\n");
  EXPECT_EQ(field("Section"), "graphics\n");
  EXPECT_EQ(field("Maintainer"), "Jane Packager <jane@example.org>\n");
  const std::string description = field("Description");
  EXPECT_NE(description.find("MS-DOS"), std::string::npos);
  std::istringstream lines(description);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LT(line.size(), 80u) << line;
  }
  const std::string depends = field("Depends");
  for (const char* library : {"libc6 ", "libstdc++6 ", "libsdl2-2.0-0 ", "libspng0 "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }

  const fs::path tree = out.Path() / "tree";
  ASSERT_EQ(Shell("dpkg-deb -x " + Quoted(debs[0]) + " " + Quoted(tree)).status, 0);
  const fs::path doc = tree / "usr/share/doc/entrybox";

  // The copyright file: a header paragraph, then one for every file, whose licence text is
  // LICENSE's below its copyright line (unfolded: one space in front, "." for a blank line).
  const std::string license = ReadText(ENTRYBOX_SOURCE_DIR "/LICENSE");
  std::smatch holder;
  ASSERT_TRUE(std::regex_search(license, holder, std::regex("\nCopyright \\(c\\) (.+)\n\n")));
  const std::string copyright = ReadText(doc / "copyright");
  EXPECT_EQ(
      copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                      "Upstream-Name: entrybox\n",
                      0),
      0u)
      << copyright;
  const std::string filesParagraph =
      "\n\nFiles: *\nCopyright: " + holder[1].str() + "\nLicense: Expat\n";
  const size_t paragraph = copyright.find(filesParagraph);
  ASSERT_NE(paragraph, std::string::npos) << copyright;
  std::string text = copyright.substr(paragraph + filesParagraph.size());
  text = std::regex_replace(text, std::regex("(^|\n) \\.(?=\n)"), "$1");
  text = std::regex_replace(text, std::regex("(^|\n) "), "$1");
  EXPECT_EQ(text, license.substr(static_cast<size_t>(holder.position(0) + holder.length(0))));

  const std::string changelog = Gunzipped(doc / "changelog.gz");
  EXPECT_EQ(changelog, ReadText(ENTRYBOX_SOURCE_DIR "/dist/changelog"));
  EXPECT_EQ(changelog.rfind("entrybox (" ENTRYBOX_PROJECT_VERSION ") ", 0), 0u) << changelog;
  for (const char* page : {"entrybox.6", "entrybox-play.6"}) {
    EXPECT_EQ(Gunzipped(tree / "usr/share/man/man6" / (std::string(page) + ".gz")),
              ReadText(fs::path(ENTRYBOX_BUILD_DIR) / "dist" / page))
        << page;
  }
}

}  // namespace
