(SUB A)
