#pragma once

#include "core/check/FolderCheck.h"

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace rotaplan::cli {

// The check in the terminal: a line per finding and per fix on `out`, FILE:LINE: error|warning|
// note: message; what went wrong on `err`, after the command's name.
class CheckOutput {
public:
    CheckOutput(std::string shownName, std::ostream& out, std::ostream& err)
        : prefix_(std::move(shownName) + ": "), out_(out), err_(err) {}

    // Prints the report of the game folder given as `address` and gives the exit status.
    int report(const CheckReport& report, const std::string& address, const std::string& cycleFile);
    // Neither the command line nor the settings name a game folder.
    int noFolderGiven();
    // Prints the failure and gives the exit status of one.
    int failure(const std::string& message);

private:
    void printInterruptedSave(const InterruptedSave& left, const std::string& cycleFile);
    void printFixes(const std::vector<LineFix>& fixes, const std::string& cycleFile);
    // Gives the exit status the findings call for.
    int print(const std::vector<Finding>& findings);

    std::string prefix_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace rotaplan::cli
