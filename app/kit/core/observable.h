#pragma once

#include <QObject>

#include <concepts>
#include <utility>

namespace app::kit {

// The notifier half of an observable value: pages connect to `changed` and read the value again.
class ObservableSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// A value that tells its listeners when it is replaced. set() notifies only when the new value differs (values
// without ==, such as lists of records, always notify); publish() always notifies, for lists that are replaced by
// a new list on every change. Owned by the controller that publishes it; UI thread only.
template <class T>
class Observable : public ObservableSignal {
public:
    explicit Observable(T initial = T(), QObject* parent = nullptr)
        : ObservableSignal(parent), m_value(std::move(initial))
    { }

    [[nodiscard]] const T& value() const { return m_value; }
    [[nodiscard]] const T& operator()() const { return m_value; }

    void set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (m_value == value) {
                return;
            }
        }
        m_value = std::move(value);
        emit changed();
    }

    void publish(T value)
    {
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

} // namespace app::kit
