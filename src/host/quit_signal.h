#pragma once

namespace Varkhold
{

// SIGINT and SIGTERM ask the host to end after the current frame, so that it
// shuts down as after the "quit" command and writes its settings.
void InstallQuitSignalHandlers();
bool QuitSignalReceived();

} // namespace Varkhold
