/*
 * Reads the arguments from left to right into a CommandLine and stops at the first one that makes
 * no sense, leaving its error text for the caller to show.
 */
#include "startup/command_line.h"

namespace {

const std::string dataOption = "--data";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    for (std::size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> folder;
        if (argument == dataOption) {
            // A --data at the very end has no folder after it. Otherwise the next argument is
            // taken as the folder, even if it begins with a dash, and the loop skips it.
            if (i + 1 == arguments.size())
                result.error = "Po --data podaj folder danych.";
            else
                folder = arguments[++i];
        } else if (argument.rfind(dataOption + "=", 0) == 0) {
            // For "--data=/srv/x" the first 7 characters are dropped, which leaves "/srv/x".
            folder = argument.substr(dataOption.size() + 1);
        } else if (argument == "--version" || argument == "-v") {
            result.version = true;
        } else if (argument == "--help" || argument == "-h") {
            result.help = true;
        } else {
            result.error = "Nieznany argument: " + argument;
        }
        // Both spellings of the option meet here. When it is given twice, the later folder
        // replaces the earlier.
        if (folder && folder->empty())
            result.error = "Folder danych po --data nie może być pusty.";
        else if (folder)
            result.dataFolder = folder;
    }
    return result;
}

std::string commandLineHelp()
{
    return "Użycie: korvel [--data FOLDER]\n"
           "Rejestr wniosków poradni.\n\n"
           "  --data FOLDER  folder danych na to uruchomienie (np. dysk wspólny biura), zamiast zapamiętanego\n"
           "  --version      wersja programu\n"
           "  --help         ten opis\n";
}
