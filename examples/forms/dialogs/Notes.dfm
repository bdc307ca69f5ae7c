Notes on the order book forms.
This file sits among the forms but is not one of them.
