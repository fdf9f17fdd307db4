/*
 * Compares each column's width with the header's size hint, in logical order: 40 pixels against a
 * hint of 55 is reported, equal widths are not.
 */
#include "support/view_checks.h"

#include <QHeaderView>
#include <QTreeView>

namespace testing_support {

std::vector<std::string> cutCaptions(const QTreeView& view)
{
    std::vector<std::string> cut;
    const QHeaderView* header = view.header();
    for (int column = 0; column < header->count(); ++column)
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            cut.push_back(view.model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return cut;
}

} // namespace testing_support
