// What the generated scanner keeps between tokens: the parser it hands
// its tokens to, the place of the next character, and the last token.
#pragma once

class DevuriYaccClass;

struct FormulaScanState {
  DevuriYaccClass* parser = nullptr;
  long line = 1;
  long column = 1;
  int last = -1;
};
