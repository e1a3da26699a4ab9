#pragma once

#include <QCoroTask>
#include <QString>

namespace app::workspace::detail {

// The folder that apply downloads into: "dusklane-<uid>/downloads" in the temporary folder, made 0700 and owned by
// us. A folder at that place that is a symbolic link, or owned by someone else, is refused (kit::Failure): other
// users of a shared temporary folder can neither plant nor read our downloads.
QCoro::Task<QString> privateDownloadFolder();

// The blocking form (thread pool). Gives an error text, empty on success.
[[nodiscard]] QString makePrivateFolder(const QString& path);

} // namespace app::workspace::detail
