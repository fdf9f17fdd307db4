// Bar charts of the statistics' counts.
#pragma once

#include <QImage>
#include <QSize>

#include "session/statistics.h"

class QChart;

namespace report {

// At most this many bars per chart; the smaller counts share one bar "pozostałe".
inline constexpr int chartBars = 12;

// Months stand in calendar order as columns; the other categories as rows, the largest on top.
QChart* categoryChart(const session::Category& category, session::ByCategory kind);

// The chart drawn as a picture, for paper.
QImage chartImage(const session::Category& category, session::ByCategory kind, const QSize& size);

} // namespace report
