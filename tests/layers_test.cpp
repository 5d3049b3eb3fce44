// The walls between the layers, read from the sources themselves: every include of a header of
// the tree, by the folder of the file that includes it and the folder of the header. A host
// includes nothing of platform/ but the port; nothing of the emulated PC or of the DOS program
// includes hosts/; and no folders include each other round in a circle. The build holds the
// first two through the layers' include folders (cmake/layers.cmake); this finds what a wider
// include folder would let through, and any circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/files.h"

namespace {

namespace fs = std::filesystem;

// One include of a header of the tree.
struct Include {
  std::string file;    // the file that includes it, from the top of the tree
  int line = 0;        // 1-based
  std::string header;  // as the include names it: "platform/port.h"

  bool operator==(const Include&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Include& include) {
  return out << include.file << ":" << include.line << " -> " << include.header;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().string();
}

// The folders at the top of the tree that hold its sources: all but hidden ones, installed
// packages (node_modules) and build trees (a CMakeCache.txt), sorted.
std::vector<std::string> SourceFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || entry.is_symlink() || name.starts_with(".") ||
        name == "node_modules" || fs::exists(entry.path() / "CMakeCache.txt")) {
      continue;
    }
    folders.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Every include, in quotes or in angle brackets, of a header of the tree (one whose path
// starts with a source folder) in the C++ files under the source folders of Root.
std::vector<Include> ReadIncludes(const fs::path& root) {
  const std::vector<std::string> folders = SourceFolders(root);
  const std::set<std::string> tops(folders.begin(), folders.end());
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> includes;
  for (const std::string& folder : folders) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
        files.push_back(entry.path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
      std::ifstream in(path);
      std::string text;
      std::smatch match;
      for (int line = 1; std::getline(in, text); ++line) {
        if (!std::regex_search(text, match, kInclude)) continue;
        const std::string header = match[1];
        if (tops.count(header.substr(0, header.find('/')))) {
          includes.push_back({fs::relative(path, root).string(), line, header});
        }
      }
    }
  }
  return includes;
}

// ---- The walls ----------------------------------------------------------------------------

// The first circle of folders through the smallest of Folders (a part of the graph in which
// every folder reaches every other): the folders in order, back to the first, with the include
// that makes each step.
std::string Circle(const std::set<std::string>& folders,
                   const std::map<std::pair<std::string, std::string>, Include>& edges) {
  const std::string& start = *folders.begin();
  std::map<std::string, std::string> cameFrom;  // the folder each was first reached from
  std::queue<std::string> next;
  next.push(start);
  while (!next.empty() && !cameFrom.count(start)) {
    const std::string at = next.front();
    next.pop();
    for (const auto& [edge, include] : edges) {
      if (edge.first != at || !folders.count(edge.second) || cameFrom.count(edge.second)) {
        continue;
      }
      cameFrom[edge.second] = at;
      next.push(edge.second);
    }
  }
  std::vector<std::string> path = {start};
  for (std::string at = cameFrom[start]; at != start; at = cameFrom[at]) path.push_back(at);
  path.push_back(start);
  std::reverse(path.begin(), path.end());
  std::string steps, why;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Include& include = edges.at({path[i], path[i + 1]});
    steps += path[i] + " -> ";
    why += (i ? "; " : "") + include.file + ":" + std::to_string(include.line) + " includes " +
           include.header;
  }
  return "folders in a circle: " + steps + start + " (" + why + ")";
}

// The folders of Graph in circles: each set of folders that all reach one another.
std::vector<std::set<std::string>> CircledFolders(
    const std::map<std::string, std::set<std::string>>& graph) {
  const auto reaches = [&graph](const std::string& from) {
    std::set<std::string> seen;
    std::vector<std::string> todo = {from};
    while (!todo.empty()) {
      const std::string at = todo.back();
      todo.pop_back();
      if (!graph.count(at)) continue;
      for (const std::string& to : graph.at(at)) {
        if (seen.insert(to).second) todo.push_back(to);
      }
    }
    return seen;
  };
  std::map<std::string, std::set<std::string>> reached;
  for (const auto& [folder, to] : graph) reached[folder] = reaches(folder);
  std::vector<std::set<std::string>> circles;
  std::set<std::string> placed;
  for (const auto& [folder, seen] : reached) {
    if (placed.count(folder) || !seen.count(folder)) continue;
    std::set<std::string> circle = {folder};
    for (const std::string& other : seen) {
      if (reached.count(other) && reached[other].count(folder)) circle.insert(other);
    }
    placed.insert(circle.begin(), circle.end());
    circles.push_back(circle);
  }
  return circles;
}

// What breaks the walls, a line a fault: includes in the order given, then circles.
std::vector<std::string> WallFaults(const std::vector<Include>& includes) {
  std::vector<std::string> faults;
  std::map<std::pair<std::string, std::string>, Include> edges;  // the first include of each
  std::map<std::string, std::set<std::string>> graph;
  for (const Include& include : includes) {
    const std::string where =
        include.file + ":" + std::to_string(include.line) + " includes " + include.header + ": ";
    if (StartsWith(include.file, "hosts/") && StartsWith(include.header, "platform/") &&
        include.header != "platform/port.h") {
      faults.push_back(where + "a host includes of platform/ only platform/port.h");
    }
    for (const char* inside : {"platform/", "demo/", "widgets/", "entry/"}) {
      if (StartsWith(include.file, inside) && StartsWith(include.header, "hosts/")) {
        faults.push_back(where + "the emulated PC and the DOS program include nothing of hosts/");
      }
    }
    const std::string from = FolderOf(include.file), to = FolderOf(include.header);
    if (from == to) continue;
    edges.emplace(std::make_pair(from, to), include);
    graph[from].insert(to);
  }
  for (const std::set<std::string>& circle : CircledFolders(graph)) {
    faults.push_back(Circle(circle, edges));
  }
  return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// ---- The tree -----------------------------------------------------------------------------

TEST(Layers, TheTreeKeepsTheWalls) {
  const std::vector<Include> includes = ReadIncludes(ENTRYBOX_SOURCE_DIR);
  // Includes the walls are about were read: the program's entry point, a host and the PC.
  for (const Include& known : {Include{"demo/main.cpp", 0, "platform/port.h"},
                               Include{"hosts/kit/keyboard/keyaction.cpp", 0, "platform/port.h"},
                               Include{"platform/start.cpp", 0, "platform/bios.h"}}) {
    EXPECT_TRUE(std::any_of(includes.begin(), includes.end(),
                            [&known](const Include& include) {
                              return include.file == known.file && include.header == known.header;
                            }))
        << known.file << " -> " << known.header;
  }
  const std::vector<std::string> faults = WallFaults(includes);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// What the reader takes: includes of the tree's headers in either form, wherever the line's
// spaces are, in .h and .cpp files of every source folder; nothing of the system's headers, of
// comments, of build trees or of installed packages.
TEST(Layers, ReadsEveryIncludeOfTheTreesHeaders) {
  const ScratchDir tree("layers");
  const fs::path& root = tree.Path();
  const auto write = [&root](const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    WriteText((root / path).string(), text);
  };
  write("hosts/sdl/window.cpp",
        "#include <SDL.h>\n"
        "#include \"hosts/kit/keyboard/pckeyboard.h\"\n"
        "// #include \"platform/bios.h\"\n"
        "  #  include <platform/bios.h>\n");
  write("platform/port.h", "#pragma once\n#include <cstdint>\n#include \"platform/formats/x.h\"\n");
  write("platform/notes.txt", "#include \"hosts/x.h\"\n");
  write("build/CMakeCache.txt", "");
  write("build/include/hosts/x.cpp", "#include \"platform/bios.h\"\n");
  write("node_modules/p/x.cpp", "#include \"platform/bios.h\"\n");
  const std::vector<Include> want = {
      {"hosts/sdl/window.cpp", 2, "hosts/kit/keyboard/pckeyboard.h"},
      {"hosts/sdl/window.cpp", 4, "platform/bios.h"},
      {"platform/port.h", 3, "platform/formats/x.h"},
  };
  EXPECT_EQ(ReadIncludes(root), want);
}

// Each wall, kept and broken: the faults name the include that breaks it, and a circle the
// folders in their order with the include of each step.
TEST(Layers, EachBrokenWallIsFound) {
  struct Case {
    const char* name;
    std::vector<Include> includes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"hosts through the port and base",
       {{"hosts/sdl/window.cpp", 1, "platform/port.h"},
        {"hosts/kit/screen/framescaler.cpp", 2, "base/cpu.h"},
        {"platform/planes.cpp", 3, "base/cpu.h"},
        {"demo/main.cpp", 4, "platform/port.h"}},
       {}},
      {"a host past the port",
       {{"hosts/kit/screen/framescaler.cpp", 10, "platform/cpu.h"},
        {"hosts/web/page.h", 3, "platform/formats/driverfile.h"}},
       {"hosts/kit/screen/framescaler.cpp:10 includes platform/cpu.h: a host includes of "
        "platform/ only platform/port.h",
        "hosts/web/page.h:3 includes platform/formats/driverfile.h: a host includes of "
        "platform/ only platform/port.h"}},
      {"the PC and the program including a host",
       {{"platform/video.cpp", 4, "hosts/kit/screen/screenimage.h"},
        {"demo/main.cpp", 2, "hosts/kit/options/options.h"},
        {"widgets/panels.cpp", 5, "hosts/sdl/sdlscreen.h"},
        {"entry/inputdialog.cpp", 6, "hosts/kit/keyboard/pckeys.h"}},
       {"platform/video.cpp:4 includes hosts/kit/screen/screenimage.h: the emulated PC and the "
        "DOS program include nothing of hosts/",
        "demo/main.cpp:2 includes hosts/kit/options/options.h: the emulated PC and the DOS "
        "program include nothing of hosts/",
        "widgets/panels.cpp:5 includes hosts/sdl/sdlscreen.h: the emulated PC and the DOS "
        "program include nothing of hosts/",
        "entry/inputdialog.cpp:6 includes hosts/kit/keyboard/pckeys.h: the emulated PC and the "
        "DOS program include nothing of hosts/"}},
      {"the tests see every layer",
       {{"tests/raster_test.cpp", 3, "platform/raster.h"},
        {"tests/testkit/playkit.h", 13, "hosts/kit/screen/png.h"}},
       {}},
      {"two folders in a circle",
       {{"hosts/kit/script/scriptedhost.h", 16, "hosts/kit/screen/png.h"},
        {"hosts/kit/screen/screenimage.cpp", 3, "hosts/kit/script/script.h"}},
       {"folders in a circle: hosts/kit/screen -> hosts/kit/script -> hosts/kit/screen "
        "(hosts/kit/screen/screenimage.cpp:3 includes hosts/kit/script/script.h; "
        "hosts/kit/script/scriptedhost.h:16 includes hosts/kit/screen/png.h)"}},
      {"three folders in a circle, and one beside it",
       {{"c/z.cpp", 1, "a/x.h"},
        {"a/x.cpp", 2, "b/y.h"},
        {"b/y.cpp", 3, "c/z.h"},
        {"b/y.cpp", 4, "d/w.h"}},
       {"folders in a circle: a -> b -> c -> a (a/x.cpp:2 includes b/y.h; b/y.cpp:3 includes "
        "c/z.h; c/z.cpp:1 includes a/x.h)"}},
      {"two circles",
       {{"a/x.cpp", 1, "b/y.h"},
        {"b/y.cpp", 2, "a/x.h"},
        {"c/z.cpp", 3, "d/w.h"},
        {"d/w.cpp", 4, "c/z.h"}},
       {"folders in a circle: a -> b -> a (a/x.cpp:1 includes b/y.h; b/y.cpp:2 includes a/x.h)",
        "folders in a circle: c -> d -> c (c/z.cpp:3 includes d/w.h; d/w.cpp:4 includes c/z.h)"}},
      {"a folder and its own files, and paths that only meet",
       {{"a/x.cpp", 1, "a/y.h"},
        {"a/y.h", 2, "a/x.h"},
        {"a/x.cpp", 3, "b/y.h"},
        {"a/x.cpp", 4, "c/z.h"},
        {"b/y.cpp", 5, "c/z.h"}},
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WallFaults(c.includes), c.want) << c.name;
  }
}

}  // namespace
