#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <vector>

namespace corvane {

// One decoded row with what its table's mirror keeps of it.
template <typename Record> struct MirroredRow {
    double key; // the date column as stored
    Record record;
    QByteArray id; // the id text as stored, for the tables whose rows are replaced by id
};

// The decoded rows of one table, in the order of its window read: date key descending, then row number
// ascending. Each row keeps its date column exactly as stored, so a window cut from here is the one SQLite
// would return for the same bounds. Rows that did not decode are absent, as they are from every read.
//
// A new row always takes a row number above every stored one, so it goes after the rows whose key is at
// or above its own. Rows of a table whose rows are replaced by id also keep their id text as stored, so a
// replacement finds exactly the row SQLite deleted.
//
// Not thread-safe: it belongs to the database thread, like the connection it mirrors.
template <typename Record> class MirroredTable {
public:
    bool isLoaded() const { return m_loaded; }

    // The rows of the full window read, in its order.
    void load(QList<MirroredRow<Record>> rows) {
        forget();
        m_records.reserve(rows.size());
        m_keys.reserve(rows.size());
        for (MirroredRow<Record>& row : rows) {
            m_keys.push_back(row.key);
            m_records.append(std::move(row.record));
            if (!row.id.isNull())
                m_ids.append(std::move(row.id));
        }
        m_loaded = true;
    }

    void forget() {
        m_records.clear();
        m_keys.clear();
        m_ids.clear();
        m_loaded = false;
    }

    // The rows with from <= key < to, in window order. The whole table is handed out shared, without a copy.
    QList<Record> window(double from, double to) const {
        const auto first =
            std::partition_point(m_keys.cbegin(), m_keys.cend(), [&](double k) { return k >= to; });
        const auto last = std::partition_point(first, m_keys.cend(), [&](double k) { return k >= from; });
        if (first == m_keys.cbegin() && last == m_keys.cend())
            return m_records;
        return m_records.mid(first - m_keys.cbegin(), last - first);
    }

    // A row just inserted; nothing while the table is not loaded (its next load reads the row).
    void insert(const MirroredRow<Record>& row) {
        if (!m_loaded)
            return;
        const auto at =
            std::partition_point(m_keys.cbegin(), m_keys.cend(), [&](double k) { return k >= row.key; });
        const qsizetype index = at - m_keys.cbegin();
        m_keys.insert(at, row.key);
        if (index < m_records.size() - index) {
            // New rows land near the front, where QList prepends in place: the rows before the new one
            // step out and back in, instead of every row behind it moving up.
            QList<Record> front(std::make_move_iterator(m_records.begin()),
                                std::make_move_iterator(m_records.begin() + index));
            m_records.remove(0, index);
            m_records.prepend(row.record);
            for (qsizetype i = index - 1; i >= 0; --i)
                m_records.prepend(std::move(front[i]));
        } else {
            m_records.insert(index, row.record);
        }
        if (!row.id.isNull())
            m_ids.insert(index, row.id);
    }

    // The row whose id text is exactly `id`, if it decoded.
    void removeId(const QByteArray& id) {
        const qsizetype index = m_ids.indexOf(id);
        if (index < 0)
            return;
        m_keys.erase(m_keys.begin() + index);
        m_records.removeAt(index);
        m_ids.removeAt(index);
    }

    // Applies `change` to every row whose key is below `limit`.
    template <typename Change> void updateBelow(double limit, Change change) {
        for (qsizetype i = firstBelow(limit); i < m_records.size(); ++i)
            change(m_records[i]);
    }

    // Drops every row whose key is below `limit`.
    void removeBelow(double limit) {
        const qsizetype index = firstBelow(limit);
        m_keys.erase(m_keys.begin() + index, m_keys.end());
        m_records.remove(index, m_records.size() - index);
        if (!m_ids.isEmpty())
            m_ids.remove(index, m_ids.size() - index);
    }

private:
    qsizetype firstBelow(double limit) const {
        return std::partition_point(m_keys.cbegin(), m_keys.cend(), [&](double k) { return k >= limit; }) -
               m_keys.cbegin();
    }

    bool m_loaded = false;
    QList<Record> m_records;
    std::vector<double> m_keys;
    QList<QByteArray> m_ids; // empty unless the table is replaced by id
};

} // namespace corvane
