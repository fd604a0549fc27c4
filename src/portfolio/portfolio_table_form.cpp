// The window's side of the portfolio table.
#include "shell/form1.h"

namespace tarnwick {

void TForm1::updatePortfolioGrid() {}

void TForm1::autoSelectPortfolioItem() {}

void TForm1::removeFromPortfolio(const std::string&) {}

}  // namespace tarnwick
