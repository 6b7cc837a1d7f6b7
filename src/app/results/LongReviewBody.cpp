#include "results/LongReviewBody.h"

#include "design/CorvaneType.h"
#include "designsystem/AfterRepaint.h"
#include "designsystem/ScrollIndicator.h"
#include "results/ChangeRow.h"
#include "results/FilterChip.h"
#include "results/ResultWording.h"
#include "results/ReviewParts.h"
#include "results/ScrollingText.h"
#include "results/WrappingRow.h"

namespace corvane {

LongReviewBody::LongReviewBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {}

void LongReviewBody::setState(const ReviewInput& input) {
    input_ = input;
    rebuild();
}

void LongReviewBody::setFamilyFilter(std::optional<QString> family) {
    family_ = std::move(family);
    rebuild();
}

QWidget* LongReviewBody::row(const ReviewedChange& change) {
    const qint64 id = change.item.id;
    auto* row = new ChangeRow(change, id == input_.review.currentIndex, rowLines_);
    connect(row, &QAbstractButton::clicked, this, [this, id] { emit selectChange(int(id)); });
    connect(row, &ChangeRow::ignoreClicked, this, [this, id] {
        emit selectChange(int(id));
        emit ignoreChange();
    });
    connect(row, &ChangeRow::acceptClicked, this, [this, id] {
        emit selectChange(int(id));
        emit acceptChange();
    });
    return row;
}

QWidget* LongReviewBody::changeList(const QList<ReviewedChange>& changes, double listHeight) {
    auto* list = new Card(Card::result(), 0);
    list->setFixedWidth(380);
    rowLines_.startBuild(theme().palette);

    auto* header = hbox(8);
    header->addWidget(sectionLabel(ResultWording::corrections(changes.size())));
    header->addStretch(1);
    auto* keys = hbox(4);
    keys->addWidget(keyCap(QStringLiteral("←")));
    keys->addWidget(keyCap(QStringLiteral("→")));
    keys->addWidget(
        textView(QStringLiteral("pour parcourir"), 12, FontWeight::regular, &CorvanePalette::textMuted));
    header->addLayout(keys);
    list->stack()->addLayout(header);

    if (!list_.families.isEmpty()) {
        auto* filters = new QWidget;
        auto* chips = new WrappingRow(6, filters);
        auto* all = new FilterChip(QStringLiteral("Toutes %1").arg(changes.size()), !family_, rowLines_);
        connect(all, &QAbstractButton::clicked, this, [this] { setFamilyFilter(std::nullopt); });
        chips->addWidget(all);
        for (const ChangeListPlan::Family& family : list_.families) {
            auto* chip = new FilterChip(family.name + QLatin1Char(' ') + QString::number(family.count),
                                        family_ == family.name, rowLines_);
            connect(chip, &QAbstractButton::clicked, this,
                    [this, name = family.name] { setFamilyFilter(name); });
            chips->addWidget(chip);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        filters->setSizePolicy(policy);
        list->stack()->addSpacing(10);
        list->stack()->addWidget(filters);
    }

    auto* rows = new QWidget;
    auto* column = vbox(5);
    column->setContentsMargins(0, 0, ScrollIndicator::width, 0); // a gutter: the indicator covers no button
    rows->setLayout(column);
    // The rows the list shows first are made now: all of them down to the current one and a list's height
    // below it (without a current row, down to a list's height below where the list stands). The others
    // wait for the next turn of the event loop behind a stand-in of their height, so that a long review
    // shows as soon as what is in view is ready.
    const qint64 currentId = input_.review.currentIndex;
    bool pastCurrent = list_.currentRowPosition == std::nullopt;
    const double madeBelow = listHeight + (pastCurrent && listScroller_ ? listScroller_->scrollOffset() : 0);
    int rowHeight = 0;
    double belowCurrent = 0;
    QList<std::optional<ReviewedChange>> later; // none: the heading of the changes in text order
    const auto add = [&](const ReviewedChange& change) {
        if (!later.isEmpty() || (pastCurrent && belowCurrent > madeBelow)) {
            later.append(change);
            return;
        }
        QWidget* made = row(change);
        column->addWidget(made);
        rowHeight = std::max(rowHeight, made->sizeHint().height());
        if (pastCurrent)
            belowCurrent += rowHeight + column->spacing();
        pastCurrent = pastCurrent || change.item.id == currentId;
    };
    if (!list_.repeated.isEmpty()) {
        auto* group = hbox(6);
        group->setContentsMargins(0, 14 - 5, 0, 1);
        group->addWidget(new RoleChip(QStringLiteral("Fautes répétées · %1").arg(list_.repeated.size()),
                                      &CorvanePalette::xpText, &CorvanePalette::amberChipFill));
        group->addWidget(textView(QStringLiteral("à regarder en premier"), 11.5, FontWeight::regular,
                                  &CorvanePalette::textLabel),
                         1);
        column->addLayout(group);
        for (const ReviewedChange& change : list_.repeated)
            add(change);
    }
    if (!list_.others.isEmpty()) {
        if (later.isEmpty())
            addTextOrderHeading(column);
        else
            later.append(std::nullopt);
        for (const ReviewedChange& change : list_.others)
            add(change);
    }
    if (!later.isEmpty())
        addLater(column, later, rowHeight);
    column->addStretch(1);
    // The list keeps its scroller for the body's life: it opens at its top, and from then on each move of
    // the current row scrolls from where the list stands.
    if (listScroller_) {
        listScroller_->setContent(rows);
        listScroller_->setKeptInView(rows->findChild<QWidget*>(QStringLiteral("current-row")));
        listScroller_->setFocusPosition(list_.currentRowPosition);
    } else {
        listScroller_ = new ScrollingText(rows, listHeight, true);
        listScroller_->setKeptInView(rows->findChild<QWidget*>(QStringLiteral("current-row")));
        listScroller_->setInitialFocus(list_.currentRowPosition);
    }
    list->stack()->addWidget(listScroller_);
    return list;
}

void LongReviewBody::addTextOrderHeading(QVBoxLayout* column) {
    auto* label = sectionLabel(QStringLiteral("Dans l'ordre du texte"));
    label->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(14 - 5);
    column->addWidget(label);
    column->addSpacing(1);
}

void LongReviewBody::addLater(QVBoxLayout* column, const QList<std::optional<ReviewedChange>>& items,
                              int rowHeight) {
    // Every row takes the height of the tallest made so far (review rows all have a subtitle), and a
    // heading about a row's: the stand-in keeps the list as long as it will be, give or take a few points.
    auto* standIn = new QWidget;
    standIn->setFixedHeight(int(items.size()) * (rowHeight + column->spacing()) - column->spacing());
    column->addWidget(standIn);
    runAfterRepaint(standIn, [this, column, standIn, items] {
        auto* tail = new QWidget;
        auto* rows = vbox(column->spacing());
        tail->setLayout(rows);
        for (const std::optional<ReviewedChange>& item : items) {
            if (item)
                rows->addWidget(row(*item));
            else
                addTextOrderHeading(rows);
        }
        delete column->replaceWidget(standIn, tail);
        standIn->deleteLater();
        tail->show(); // now: shown only later, the list would shrink for a moment and lose its scroll
    });
}

void LongReviewBody::rebuild() {
    if (input_.review.items.isEmpty())
        return;
    const QList<ReviewedChange> changes =
        ReviewedChange::all(input_.review.items, input_.correction, input_.statuses);
    list_ = ChangeListPlan::make(changes, input_.review.currentIndex, family_);
    const double listHeight = ResultWording::listHeight(theme().maxGlassHeight);

    auto* content = new QWidget(this);
    auto* columns = hbox(16);
    columns->setAlignment(Qt::AlignTop);
    content->setLayout(columns);

    auto* left = vbox(0);
    auto* header = hbox(8);
    header->addWidget(sectionLabel(ResultWording::characterHeader(input_.correction.original)));
    header->addStretch(1);
    header->addWidget(
        textView(ResultWording::correctionPosition(input_.review.currentIndex, input_.review.items.size()),
                 12, FontWeight::semibold, &CorvanePalette::toneOffText));
    left->addLayout(header);
    if (text_)
        text_->setReview(input_.review);
    else
        text_ = new ReviewedText(input_.review, listHeight, true);
    left->addSpacing(10);
    left->addWidget(text_);
    left->addSpacing(10);
    left->addWidget(new CurrentChangeCard(
        changes[input_.review.currentIndex], input_.isEnriching, true, [this] { emit ignoreChange(); },
        [this] { emit acceptChange(); }));
    left->addStretch(1);
    columns->addLayout(left, 1);
    columns->addWidget(changeList(changes, listHeight), 0, Qt::AlignTop);

    showContent(content);
}

} // namespace corvane
