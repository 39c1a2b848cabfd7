// fc14-build: builds an FC14 module from a source folder (layout, macros, patterns, sequence, and the
// waveforms as files or as the waveform code linked into this tool), or takes any module apart into
// such a folder.
//
//   fc14-build SOURCE-FOLDER OUTPUT.fc14
//   fc14-build --decompile MODULE.fc14 OUTPUT-FOLDER
//
// Exit codes: 0 done, 1 the source or the module is refused (or a file cannot be read or written),
// 2 bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/fc14-build/atomic_file.h"
#include "assets/song/song_waveforms.h"
#include "fc14text/song_decompiler.h"
#include "fc14text/song_module_builder.h"

namespace {

constexpr const char* kUsage = "usage: fc14-build SOURCE-FOLDER OUTPUT.fc14 | fc14-build --decompile MODULE OUTPUT-FOLDER";

int Build(const std::string& folder, const std::string& output) {
  std::vector<uint8_t> image;
  try {
    image = zelvo::BuildSongModule(folder, &zelvo::kSongWaveformCode);
  } catch (const zelvo::SongSourceError& error) {
    std::fprintf(stderr, "fc14-build: %s\n", error.what());
    return 1;
  }
  try {
    zelvo::WriteFileAtomically(output, image);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "fc14-build: %s\n", error.what());
    return 1;
  }
  std::printf("fc14-build: wrote %s (%zu bytes)\n", output.c_str(), image.size());
  return 0;
}

int Decompile(const std::string& module, const std::string& folder) {
  std::ifstream in(module, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fc14-build: %s: cannot be read\n", module.c_str());
    return 1;
  }
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zelvo::DecompiledSong song;
  try {
    song = zelvo::DecompileModule(image.data(), image.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fc14-build: %s: %s\n", module.c_str(), error.what());
    return 1;
  }
  // All of the folder or none of it: a half-written source folder would build into another song.
  std::vector<zelvo::FolderFile> files;
  for (const zelvo::SourceFile& file : song.files) files.push_back({file.name, file.bytes.data(), file.bytes.size()});
  for (const auto& [name, text] : {std::pair{"layout.txt", &song.texts.layout}, {"macros.txt", &song.texts.macros},
                                   {"patterns.txt", &song.texts.patterns}, {"sequence.txt", &song.texts.sequence}}) {
    files.push_back({name, text->data(), text->size()});
  }
  try {
    zelvo::WriteFolderAtomically(folder, files);
  } catch (const std::exception& error) {   // filesystem_error and runtime_error
    std::fprintf(stderr, "fc14-build: %s\n", error.what());
    return 1;
  }
  std::printf("fc14-build: wrote %s (4 texts, %zu waveform files)\n", folder.c_str(), song.files.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds an FC14 module from its text source folder, or takes a module apart into one.", "fc14-build"};
  // The same options on every system: CLI11 would take "/name" for an option on Windows, where that is
  // also how a path can start.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("fc14-build ") + ZELVO_VERSION);
  bool decompile = false;
  std::vector<std::string> paths;
  app.add_flag("--decompile", decompile,
               "Take the module MODULE apart into OUTPUT-FOLDER: sequence.txt, patterns.txt, macros.txt, layout.txt "
               "and samples/*.wav; building that folder gives the same bytes");
  app.add_option("PATHS", paths, "SOURCE-FOLDER OUTPUT.fc14, or with --decompile MODULE OUTPUT-FOLDER")->type_name("PATH");
  app.footer("Exit codes: 0 done; 1 the source or module is refused (file:line:column: reason), or a file cannot be "
             "read or written; 2 bad usage. Nothing is written when a build fails.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "fc14-build: %s (see fc14-build --help)\n", e.what());
    return 2;
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  return decompile ? Decompile(paths[0], paths[1]) : Build(paths[0], paths[1]);
}
