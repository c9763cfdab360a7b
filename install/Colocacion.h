#pragma once

// Places the manager in its installed folder when it runs from anywhere else.
// True when the installed copy has been started and this process must end.
bool colocarGestor();
