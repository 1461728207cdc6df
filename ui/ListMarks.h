#pragma once

#include "ui/BackgroundCheck.h"

#include <QString>

#include <memory>
#include <string_view>

namespace rotaplan::ui {

// The findings of the last check that a list box marks beside its rows: those about the
// rotation's entries, or those about the maps. An entry is known by its text, so its mark follows
// it wherever the user moves it, and an entry whose text the check never read has none until the
// next check.
class ListMarks {
public:
    enum class About { Rotation, Maps };

    explicit ListMarks(About about) : about_(about) {}

    void show(std::shared_ptr<const CheckedFolder> check) { check_ = std::move(check); }

    // The entry's findings when one is a warning or an error; notes alone leave it unmarked.
    const EntryFindings* of(std::string_view entry) const;
    // The findings as the check prints them, a line each.
    QString tooltip(const EntryFindings& findings) const;

private:
    About about_;
    std::shared_ptr<const CheckedFolder> check_;
};

} // namespace rotaplan::ui
