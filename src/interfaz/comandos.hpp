// The page's commands: the one handler the shell hands every granted call to.
#pragma once

#include "plataforma/comando.hpp"

namespace tkvl {

// True when the name is one of `comandos_pagina` (the call is then answered by it);
// false leaves the call unanswered for the shell to refuse.
bool despachar_comando(plataforma::LlamadaComando llamada);

}  // namespace tkvl
