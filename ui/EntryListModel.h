#pragma once

#include "core/editor/ListObserver.h"

#include <QAbstractListModel>

namespace rotaplan {
class EntryList;
}

namespace rotaplan::ui {

// Shows the entries of one list to a view: each change the list reports becomes the matching
// model notification, and the entries stay in the list, never copied.
class EntryListModel : public QAbstractListModel, private ListObserver {
    Q_OBJECT

public:
    explicit EntryListModel(EntryList& list, QObject* parent = nullptr);
    ~EntryListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // True while the list changes its rows: the view's own reactions to that change are no
    // choice of the user.
    bool listChanging() const { return changing_; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void rowSelectionChanged(int row, bool selected);
    // After every change of the rows.
    void rowsSettled();

private:
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void rowAboutToBeMoved(int from, int to) override;
    void rowMoved() override;
    void aboutToReset() override;
    void wasReset() override;
    void rowChanged(int row) override;
    void aboutToReorder() override;
    void reordered(const std::vector<int>& newRowOf) override;
    void currentChanged(int row) override;
    void selectionChanged(int row, bool selected) override;

    void settle();

    EntryList& list_;
    bool changing_ = false;
};

} // namespace rotaplan::ui
