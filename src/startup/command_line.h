// What the program takes on its command line: a data folder for this start, and the usual --version and --help.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine
{
    // The folder's bytes as given (relative paths are the shell's current folder's); none when not given.
    std::optional<std::string> dataFolder;
    bool version = false;
    bool help = false;
    // Set when the arguments make no sense: the program says it and ends.
    std::string error;
};

// arguments without the program's own name. Paths stay the file system's bytes, never text.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
// The text of --help, in Polish like the program.
std::string commandLineHelp();
