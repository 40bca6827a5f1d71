#pragma once

#include <memory>

#include "platform/shell/page_source.hpp"
#include "platform/shell/shell.hpp"
#include "support/result.hpp"

namespace brinkel {

// The GTK desktop shell with its windows' pages from `pages`, which must outlive it. The shell
// comes from the module beside the running executable, loaded on the first call and kept for
// the rest of the process.
Result<std::unique_ptr<platform::Shell>> create_gtk_shell(platform::ShellHandlers handlers,
                                                          platform::PageSource const& pages);

} // namespace brinkel
