TAVRO part program 1
Version 1
Unit 0
Steps 0
