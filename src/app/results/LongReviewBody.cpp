#include "results/LongReviewBody.h"

#include "design/CorvaneType.h"
#include "designsystem/ScrollIndicator.h"
#include "results/DiffRendering.h"
#include "results/ResultWording.h"
#include "results/ReviewParts.h"
#include "results/ScrollingText.h"
#include "results/WrappingRow.h"

#include <QTimer>

namespace corvane {

namespace {

// A 24 × 24 tile with a symbol: a button for a pending row, a mark for a decided one.
QWidget* tile(const QString& symbol, Role ink, Role fill, const QString& name, bool isButton) {
    QWidget* tile = isButton
                        ? static_cast<QWidget*>(new ShapeButton({fill, std::nullopt, 1, 8, {0, 0, 0, 0}, 24}))
                        : new Card({fill, std::nullopt, 1, 8, {0, 0, 0, 0}}, 0);
    auto* icon = new SymbolView(symbol, 10, FontWeight::heavy, ink, QSize(24, 24), tile);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setFixedSize(24, 24);
    tile->setAccessibleName(name);
    return tile;
}

ShapeButton* filterChip(const QString& text, bool isOn) {
    auto* chip = new ShapeButton({isOn ? &CorvanePalette::inkButtonFill : &CorvanePalette::trackFill,
                                  std::nullopt,
                                  1,
                                  -1,
                                  {8, 3, 8, 3},
                                  0});
    auto* label = textView(text, 11, FontWeight::semibold,
                           isOn ? &CorvanePalette::inkButtonText : &CorvanePalette::toneOffText);
    label->setSingleLine(true);
    chip->row()->addWidget(label);
    chip->adopt(label);
    chip->setAccessibleName(text);
    chip->setCheckable(true);
    chip->setChecked(isOn);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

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
    const bool isCurrent = id == input_.review.currentIndex;
    auto* card = new Card({isCurrent ? &CorvanePalette::focusFill : &CorvanePalette::softCardFill,
                           isCurrent ? std::optional<Role>(&CorvanePalette::focusStroke) : std::nullopt,
                           1.5,
                           10,
                           {8, 7, 8, 7}},
                          0);
    card->setObjectName(isCurrent ? QStringLiteral("current-row") : QString());
    auto* line = hbox(8);

    auto* select = new ShapeButton({std::nullopt, std::nullopt, 1, 0, {0, 0, 0, 0}, 0});
    auto* texts = vbox(2);
    auto* change_ = new RunText(DiffRendering::changeLine(change.item.wrong, change.item.right),
                                CorvaneType::font(13.5, FontWeight::semibold), &CorvanePalette::textPrimary);
    change_->setSingleLine(true);
    texts->addWidget(change_);
    if (const std::optional<QString> subtitle = change.subtitle()) {
        auto* caption = textView(*subtitle, 11.5, FontWeight::regular, &CorvanePalette::textLabel);
        caption->setSingleLine(true);
        texts->addWidget(caption);
    }
    select->row()->addLayout(texts, 1);
    for (QWidget* child : select->findChildren<QWidget*>())
        select->adopt(child);
    select->setAccessibleName(plainText(DiffRendering::changeLine(change.item.wrong, change.item.right)));
    select->setCheckable(true);
    select->setChecked(isCurrent);
    select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(select, &QAbstractButton::clicked, this, [this, id] { emit selectChange(int(id)); });
    line->addWidget(select, 1);

    switch (change.item.decision) {
    case CorrectionReview::Decision::pending: {
        auto* marks = hbox(4);
        auto* ignore =
            static_cast<ShapeButton*>(tile(QStringLiteral("xmark"), &CorvanePalette::textLabel,
                                           &CorvanePalette::controlFill, QStringLiteral("Ignorer"), true));
        auto* accept =
            static_cast<ShapeButton*>(tile(QStringLiteral("checkmark"), &CorvanePalette::inkButtonText,
                                           &CorvanePalette::inkButtonFill, QStringLiteral("Accepter"), true));
        connect(ignore, &QAbstractButton::clicked, this, [this, id] {
            emit selectChange(int(id));
            emit ignoreChange();
        });
        connect(accept, &QAbstractButton::clicked, this, [this, id] {
            emit selectChange(int(id));
            emit acceptChange();
        });
        marks->addWidget(ignore);
        marks->addWidget(accept);
        line->addLayout(marks);
        break;
    }
    case CorrectionReview::Decision::accepted:
        line->addWidget(tile(QStringLiteral("checkmark"), &CorvanePalette::successText,
                             &CorvanePalette::insertionFill,
                             ResultWording::decisionMarkName(change.item.decision), false));
        break;
    case CorrectionReview::Decision::ignored:
        line->addWidget(tile(QStringLiteral("xmark"), &CorvanePalette::textLabel, &CorvanePalette::trackFill,
                             ResultWording::decisionMarkName(change.item.decision), false));
        break;
    }
    card->stack()->addLayout(line);
    return card;
}

QWidget* LongReviewBody::changeList(const QList<ReviewedChange>& changes, double listHeight) {
    auto* list = new Card(Card::result(), 0);
    list->setFixedWidth(380);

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
        ShapeButton* all = filterChip(QStringLiteral("Toutes %1").arg(changes.size()), !family_);
        connect(all, &QAbstractButton::clicked, this, [this] { setFamilyFilter(std::nullopt); });
        chips->addWidget(all);
        for (const ChangeListPlan::Family& family : list_.families) {
            ShapeButton* chip = filterChip(family.name + QLatin1Char(' ') + QString::number(family.count),
                                           family_ == family.name);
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
    // The rows the list shows first are made now: all of them up to the current one and a list's height
    // beyond it. The others wait for the next turn of the event loop behind a stand-in of their height, so
    // that a long review shows as soon as what is in view is ready.
    const qint64 currentId = input_.review.currentIndex;
    bool pastCurrent = list_.currentRowPosition == std::nullopt;
    int rowHeight = 0;
    double shownHeight = 0;
    QList<std::optional<ReviewedChange>> later; // none: the heading of the changes in text order
    const auto add = [&](const ReviewedChange& change) {
        if (!later.isEmpty() || (pastCurrent && shownHeight > 2 * listHeight)) {
            later.append(change);
            return;
        }
        QWidget* made = row(change);
        column->addWidget(made);
        rowHeight = std::max(rowHeight, made->sizeHint().height());
        shownHeight += rowHeight + column->spacing();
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
    QTimer::singleShot(0, standIn, [this, column, standIn, items] {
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
