<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="pictures" tilewidth="48" tileheight="32" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <image source="../images/cloud.png" width="48" height="24"/>
 </tile>
 <tile id="1">
  <image source="../images/sun.png" width="32" height="32"/>
 </tile>
</tileset>
