#include "report/statistics_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QHorizontalBarSeries>
#include <QBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace report {

namespace {

// The rows as bars: the largest first, the rest summed into one.
std::vector<session::CountRow> barsOf(const session::Category& category, session::ByCategory kind)
{
    std::vector<session::CountRow> bars = category.rows;
    if (kind == session::ByMonth || static_cast<int>(bars.size()) <= chartBars)
        return bars;
    int rest = 0;
    for (std::size_t i = chartBars - 1; i < bars.size(); ++i)
        rest += bars[i].count;
    const int others = static_cast<int>(bars.size()) - (chartBars - 1);
    bars.resize(chartBars - 1);
    bars.push_back({QStringLiteral("pozostałe (%1)").arg(others), rest});
    return bars;
}

} // namespace

QChart* categoryChart(const session::Category& category, session::ByCategory kind)
{
    std::vector<session::CountRow> bars = barsOf(category, kind);
    const bool across = kind != session::ByMonth;
    // A horizontal chart draws its first category at the bottom.
    if (across)
        std::reverse(bars.begin(), bars.end());
    auto* set = new QBarSet(QStringLiteral("Wnioski"));
    set->setColor(QColor(70, 110, 170));
    set->setLabelColor(Qt::black);
    QStringList labels;
    int largest = 0;
    for (const session::CountRow& bar : bars) {
        set->append(bar.count);
        labels.append(bar.label);
        largest = std::max(largest, bar.count);
    }
    if (!across && category.shortLabels.size() == labels.size())
        labels = category.shortLabels;
    QAbstractBarSeries* series = across ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                        : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);

    auto* chart = new QChart;
    chart->setTitle(category.title);
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* names = new QBarCategoryAxis;
    names->append(labels);
    // The axis cuts its labels by a reckoning of its own that cuts even "sty"; they are short enough whole.
    names->setTruncateLabels(false);
    // Months of more than one year carry the year ("gru 25"): side by side, twelve or more of them overlap, and
    // the axis then leaves some out.
    if (!across && std::any_of(labels.begin(), labels.end(), [](const QString& label) { return label.size() > 4; }))
        names->setLabelsAngle(-90);
    auto* counts = new QValueAxis;
    counts->setLabelFormat(QStringLiteral("%d"));
    // Room for the count written beyond the longest bar; whole numbers only on the scale.
    const int top = std::max(1, largest + std::max(1, largest / 8));
    counts->setRange(0, top);
    if (top <= 5)
        counts->setTickCount(top + 1);
    else
        counts->applyNiceNumbers();
    if (across) {
        chart->addAxis(names, Qt::AlignLeft);
        chart->addAxis(counts, Qt::AlignBottom);
    } else {
        chart->addAxis(names, Qt::AlignBottom);
        chart->addAxis(counts, Qt::AlignLeft);
    }
    series->attachAxis(names);
    series->attachAxis(counts);
    return chart;
}

QImage chartImage(const session::Category& category, session::ByCategory kind, const QSize& size)
{
    // Drawn from a scene of its own: a chart view that is never shown gives its chart no size before it is drawn.
    QGraphicsScene scene;
    QChart* chart = categoryChart(category, kind);
    scene.addItem(chart);
    chart->resize(size);
    chart->layout()->activate();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), size);
    scene.render(&painter, area, area);
    return image;
}

} // namespace report
