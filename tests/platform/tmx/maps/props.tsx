<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="props" tilewidth="16" tileheight="16" tilecount="4" columns="2">
 <properties>
  <property name="origin" value="external"/>
 </properties>
 <image source="props.png" width="32" height="32"/>
 <tile id="1">
  <objectgroup draworder="index">
   <object id="1" x="2" y="2" width="12" height="12"/>
  </objectgroup>
 </tile>
</tileset>
