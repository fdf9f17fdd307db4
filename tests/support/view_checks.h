// Checks of a list view as a clerk sees it.
#pragma once

#include <string>
#include <vector>

class QTreeView;

namespace testing_support {

// The captions of the view's columns that are narrower than their text.
std::vector<std::string> cutCaptions(const QTreeView& view);

} // namespace testing_support
